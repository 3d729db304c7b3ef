/*
 * Checks how the program's command line, environment variables and packed argument blocks become
 * PlatformOptions and the game's argument list. Parse wraps the real parser and supplies the
 * program name. The later tests split argument blocks at their NUL bytes and build a command line
 * for a new process, which is fed back to the parser to show that nothing is lost.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/PlatformMain.h"

namespace {

// Takes the list by value, so putting the program name in front leaves the caller's list alone.
bool Parse(std::vector<const char*> args, PlatformOptions* o, std::string* error) {
  args.insert(args.begin(), "quj");
  return PlatformParseOptions(int(args.size()), args.data(), "quj", o, error);
}

TEST(Options, OrdinaryConventions) {
  PlatformOptions o;
  std::string error;
  ASSERT_TRUE(Parse({"--headless", "--frames=300", "--disc", "a.img", "--save=/tmp/s", "--seed", "7", "--start-time",
                     "2005-09-30 12:00:00", "--pad-script", "p.txt", "--log", "--trace", "room"},
                    &o, &error))
      << error;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 300);
  EXPECT_EQ(o.discImage, "a.img");
  EXPECT_EQ(o.saveDir, "/tmp/s");
  EXPECT_TRUE(o.haveSeed);
  EXPECT_EQ(o.seed, 7u);
  EXPECT_TRUE(o.haveStartTime);
  EXPECT_EQ(o.startTime.hour, 12);
  EXPECT_EQ(o.padScript, "p.txt");
  EXPECT_TRUE(o.log && o.trace);
  // Without --argv0 the game's first argument is the disc path; the plain word "room" follows it.
  EXPECT_EQ(o.gameArgs, (std::vector<std::string>{"disc0:/PSP_GAME/USRDIR/quj.psp.prx", "room"}));

  ASSERT_TRUE(Parse({"--adhoc-hub", "127.0.0.1:40001"}, &o, &error)) << error;
  EXPECT_EQ(o.adhocHub, "127.0.0.1:40001");
  ASSERT_TRUE(Parse({"--adhoc-hub=40002"}, &o, &error)) << error;
  EXPECT_EQ(o.adhocHub, "40002");

  // An empty --argv0 is accepted and replaces the default path. After "--" even a word with
  // leading dashes is a game argument. The options object is reused, so exactly two entries also
  // shows that earlier arguments do not pile up.
  ASSERT_TRUE(Parse({"--argv0", "", "--", "--not-an-option"}, &o, &error));
  EXPECT_EQ(o.gameArgs, (std::vector<std::string>{"", "--not-an-option"}));
  ASSERT_TRUE(Parse({"-h"}, &o, &error));
  EXPECT_TRUE(o.help);
}

TEST(Options, EnvironmentNamesDiscAndSaveFolder) {
  setenv(kPlatformDiscEnv, "/env/disc.img", 1);
  setenv(kPlatformSaveEnv, "/env/save", 1);
  PlatformOptions o;
  std::string error;
  ASSERT_TRUE(Parse({}, &o, &error));
  EXPECT_EQ(o.discImage, "/env/disc.img");
  EXPECT_EQ(o.saveDir, "/env/save");
  // An option on the command line wins over the environment variable.
  ASSERT_TRUE(Parse({"--disc", "mine.img"}, &o, &error));
  EXPECT_EQ(o.discImage, "mine.img");
  // The environment belongs to the whole process, so it is cleared for the tests that follow.
  unsetenv(kPlatformDiscEnv);
  unsetenv(kPlatformSaveEnv);
}

TEST(Options, BadOptionsAreRefusedWithAReason) {
  struct Case {
    std::vector<const char*> args;
    const char* message;
  };
  // Messages are matched as fragments. The date is well formed but February has no 30th, and port
  // 70000 exceeds 65535. The last case has twenty words, which with argv[0] make 21, one over the
  // limit of 20 seen in the split test.
  const std::vector<Case> cases = {
      {{"--fly"}, "unknown option '--fly'"},
      {{"--frames"}, "option '--frames' needs a value"},
      {{"--frames", "0"}, "from 1 to 1000000000, not '0'"},
      {{"--frames", "-5"}, "not '-5'"},
      {{"--frames=12x"}, "not '12x'"},
      {{"--seed", "99999999999"}, "option '--seed'"},
      {{"--start-time", "2005-02-30 00:00:00"}, "option '--start-time' needs a date and time"},
      {{"--headless=yes"}, "option '--headless' takes no value"},
      {{"--disc="}, "needs a non-empty value"},
      {{"--adhoc-hub", "0"}, "option '--adhoc-hub' needs a port"},
      {{"--adhoc-hub", "10.0.0.1:4000"}, "not '10.0.0.1:4000'"},
      {{"--adhoc-hub=70000"}, "not '70000'"},
      {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19", "20"},
       "too many program arguments"},
  };
  for (const Case& c : cases) {
    PlatformOptions o;
    std::string error;
    EXPECT_FALSE(Parse(c.args, &o, &error)) << c.message;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(Options, ArgumentBlocksSplitAsTheConsoleDoes) {
  // load-and-execute's block for "room": an empty argv[0], then "room"
  const char room[] = "\0room\0";
  // Length 6 covers both written NULs and "room" but not the literal's own terminator.
  EXPECT_EQ(PlatformSplitArgBlock(room, 6), (std::vector<std::string>{"", "room"}));
  EXPECT_EQ(PlatformSplitArgBlock("", 0), std::vector<std::string>{});
  const char unterminated[] = {'a', '\0', 'b', 'c'};
  // The end of the block closes the last string when no NUL does.
  EXPECT_EQ(PlatformSplitArgBlock(unterminated, 4), (std::vector<std::string>{"a", "bc"}));
  std::string many;
  for (int i = 0; i < 25; i++) many += std::to_string(i) + '\0';
  auto args = PlatformSplitArgBlock(many.data(), many.size());
  ASSERT_EQ(args.size(), size_t(kPlatformMaxArgs));
  // Of the 25 strings, "0" to "24", the first 20 are kept and the rest dropped.
  EXPECT_EQ(args.back(), "19");
}

TEST(Options, ExecCommandLineCarriesTheGameArguments) {
  std::vector<std::string> v = PlatformExecArgv("/bin/netquj", {"", "room"});
  ASSERT_GE(v.size(), 4u);
  EXPECT_EQ(v[0], "/bin/netquj");
  // Checked from the back, because the number of entries between the program and these last four
  // is left open.
  EXPECT_EQ(v[v.size() - 1], "room");
  EXPECT_EQ(v[v.size() - 2], "--");
  EXPECT_EQ(v[v.size() - 3], "");
  EXPECT_EQ(v[v.size() - 4], "--argv0");
  // and it parses back to the same argv
  std::vector<const char*> c;
  // These pointers borrow from the strings in v, so v must stay unchanged until parsing is done.
  for (auto& s : v) c.push_back(s.c_str());
  PlatformOptions o;
  std::string error;
  ASSERT_TRUE(PlatformParseOptions(int(c.size()), c.data(), "netquj", &o, &error)) << error;
  EXPECT_EQ(o.gameArgs, (std::vector<std::string>{"", "room"}));
}

}  // namespace
