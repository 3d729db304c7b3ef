// The application-mode program's start-up on the sample disc: the new game that its start-up runs,
// with the fortune of the day, and the first mode.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/TempFiles.h"
#include "game/kmGame.h"
#include "game/state/voraFortuneData.h"
#include "game/state/wemGame.h"
#include "game/state/wemPlayer.h"
#include "gxo/kmMain.h"
#include "platform/PlatformClock.h"
#include "state/DaysTestUtil.h"

namespace {

struct QujRun {
  int code;
  std::vector<std::string> lines;
};

// quj headless with a fixed start time and seed, its trace lines.
QujRun RunQuj(const std::string& startTime, const std::string& seed, const std::string& name) {
  const std::string out = quj_test::TempPath(name + ".out");
  const std::string cmd = std::string("'") + QUJ_PROGRAM + "' --headless --trace --frames 20 --seed " + seed +
                          " --start-time '" + startTime + "' >" + out + " 2>" + quj_test::TempPath(name + ".err");
  const int status = std::system(cmd.c_str());
  QujRun r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, {}};
  std::ifstream in(out);
  for (std::string l; std::getline(in, l);) r.lines.push_back(l);
  return r;
}

std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> v;
  for (const auto& l : lines)
    if (l.rfind(prefix, 0) == 0) v.push_back(l);
  return v;
}

// The fortune line of a start-up new game at this time, computed here by the same game code.
std::string DayLineAt(int y, int m, int d, int h, int mi) {
  kmInstallGame();
  ClockAt(y, m, d, h, mi, 0);
  kmLaunchRoom = 0;
  kmwemStartUpGame();
  char line[160];
  std::snprintf(line, sizeof line, "day %04d-%02d-%02d fortune %d %d %d %d %d %d lucky colour %d rank %d", y, m, d,
                kmwemGetPlayerBaseFortune(0), kmwemGetPlayerBaseFortune(1), kmwemGetPlayerBaseFortune(2),
                kmwemGetPlayerBaseFortune(3), kmwemGetPlayerBaseFortune(4), kmwemGetPlayerBaseFortune(5),
                kmwemGetPlayerLuckyColor(), kmvoraGetTodayRank());
  return line;
}

TEST(DaysStartUp, TheStartUpNewGamePrintsTheFortuneOfTheDayAndReachesModeZero) {
  const QujRun r = RunQuj("2005-06-15 12:00:00", "3", "fortune");
  ASSERT_EQ(r.code, 0);
  const std::vector<std::string> day = Starting(r.lines, "day ");
  ASSERT_EQ(day.size(), 1u);
  EXPECT_EQ(day[0], DayLineAt(2005, 6, 15, 12, 0));
  // the fortune of the day is printed by the start-up hook of the game state, then the first mode
  const auto hook = std::find(r.lines.begin(), r.lines.end(), "startup kmwemStartUpGame");
  ASSERT_NE(hook, r.lines.end());
  EXPECT_EQ(*(hook + 1), day[0]);
  EXPECT_EQ(Starting(r.lines, "mode enter "), std::vector<std::string>{"mode enter 0"});
  EXPECT_EQ(r.lines.back(), "end after 20 frames");
}

TEST(DaysStartUp, TheSameStartTimeAndSeedGiveTheSameRun) {
  const QujRun a = RunQuj("2006-01-01 07:30:00", "11", "same_a");
  const QujRun b = RunQuj("2006-01-01 07:30:00", "11", "same_b");
  EXPECT_EQ(a.code, 0);
  EXPECT_EQ(a.lines, b.lines);
  EXPECT_EQ(Starting(a.lines, "day "), std::vector<std::string>{DayLineAt(2006, 1, 1, 7, 30)});
  // another day, another fortune line
  const QujRun c = RunQuj("2006-01-02 07:30:00", "11", "other");
  EXPECT_EQ(c.code, 0);
  EXPECT_NE(Starting(c.lines, "day "), Starting(a.lines, "day "));
}

}  // namespace
