// The debug start menu driven with the pad in this process: the lines it changes, the game clock set by
// hand, the maps it refuses and the start on a map with the chosen money and time.
#include <string>

#include "FieldFixture.h"
#include "game/field/qujPlayer.h"
#include "game/modes/qujDebugMenu.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"
#include "platform/PlatformPad.h"

namespace {

class DebugMenu : public FieldFixture {
 protected:
  void SetUp() override {
    FieldFixture::SetUp();
    GxoSetMode(KM_MODE_DEBUGMENU);
    kmFrameLoopOnce();
    ASSERT_EQ(GxoGetMode(), KM_MODE_DEBUGMENU);
  }
  // Presses the buttons (pad script names joined by spaces as taps) in the next frame and runs it.
  void Press(const std::string& buttons) {
    std::string line = std::to_string(PlatformPadFramesRead() + 1);
    size_t start = 0;
    while (start < buttons.size()) {
      size_t end = buttons.find(' ', start);
      if (end == std::string::npos) end = buttons.size();
      line += " tap:" + buttons.substr(start, end - start);
      start = end + 1;
    }
    std::string error;
    ASSERT_TRUE(PlatformPadParseScript(line + "\n", &error)) << error;
    kmFrameLoopOnce();
  }
  void PressTimes(const std::string& button, int n) {
    for (int i = 0; i < n; i++) Press(button);
  }
  // Runs frames until the mode is `mode` (at most `limit` frames); false when it never came.
  bool RunUntilMode(int32_t mode, int limit = 20) {
    for (int i = 0; i < limit; i++) {
      if (GxoGetMode() == mode) return true;
      kmFrameLoopOnce();
    }
    return GxoGetMode() == mode;
  }
  static const QujDebugMenuState& Menu() { return *qujDebugMenuGetState(); }
};

TEST_F(DebugMenu, RowsAndLinesWrapAndCountersSetOnlyRealEntries) {
  EXPECT_EQ(Menu().row, 0);
  Press("up");
  EXPECT_EQ(Menu().row, 7);
  Press("down");
  EXPECT_EQ(Menu().row, 0);
  Press("left");  // map 1 -> 0 -> 103
  Press("left");
  EXPECT_EQ(Menu().map, 103);
  Press("right");
  EXPECT_EQ(Menu().map, 0);
  Press("down");  // mode 1 -> 0 -> 16
  Press("left");
  Press("left");
  EXPECT_EQ(Menu().mode, 16);
  Press("right");
  EXPECT_EQ(Menu().mode, 0);

  // row 6: the counter table; kind 0 value 6 has no entry and circle leaves the start count alone
  PressTimes("down", 5);
  ASSERT_EQ(Menu().row, 6);
  const int32_t starts = kmwemGetPlayCounter(WEM_PLAY_COUNT_TOTAL);
  PressTimes("cross", 6);
  ASSERT_EQ(Menu().counterValue, 6);
  EXPECT_EQ(qujDebugMenuGetCounterEntry(0, 6), -1);
  Press("circle");
  EXPECT_EQ(kmwemGetPlayCounter(WEM_PLAY_COUNT_TOTAL), starts);
  // kind 3 (steps) value 6 sets the step count, kind 1 the play time in hours, kind 7 its counter
  struct Case {
    int kindSteps;  // right presses from the current kind
    int32_t expect;
    int32_t (*read)();
  };
  const Case cases[] = {
      {3, 100000, [] { return kmwemGetPlayerStep(); }},
      {-2, 100 * 3600, [] { return int32_t(kmwemGetTotalPlayTime()); }},
      {6, 1000, [] { return kmwemGetPlayCounter(WEM_PLAY_COUNT_ROCK); }},
  };
  for (const Case& c : cases) {
    PressTimes(c.kindSteps > 0 ? "right" : "left", c.kindSteps > 0 ? c.kindSteps : -c.kindSteps);
    Press("circle");
    EXPECT_EQ(c.read(), c.expect) << "kind " << Menu().counterKind;
  }
  Press("triangle");  // value 6 -> 5
  EXPECT_EQ(Menu().counterValue, 5);
}

TEST_F(DebugMenu, TimeFieldsWrapAtTheirBoundsAndTheDayIsNotBroughtIntoRange) {
  // the clock of the fixture: 2006-07-15 12:00
  EXPECT_EQ(Menu().timeToSet[0], 2006);
  EXPECT_EQ(Menu().timeToSet[1], 7);
  PressTimes("up", 1);  // row 7
  ASSERT_EQ(Menu().row, 7);
  Press("r");                 // month
  PressTimes("triangle", 5);  // 7 -> 12 -> 1
  EXPECT_EQ(Menu().timeToSet[1], 12);
  Press("triangle");
  EXPECT_EQ(Menu().timeToSet[1], 1);
  Press("cross");
  EXPECT_EQ(Menu().timeToSet[1], 12);
  Press("r");  // day: 15 -> 31, then 1
  PressTimes("triangle", 16);
  EXPECT_EQ(Menu().timeToSet[2], 31);
  Press("triangle");
  EXPECT_EQ(Menu().timeToSet[2], 1);
  Press("cross");
  EXPECT_EQ(Menu().timeToSet[2], 31);
  Press("l");  // month 12 -> 11: the day stays 31
  Press("cross");
  EXPECT_EQ(Menu().timeToSet[1], 11);
  EXPECT_EQ(Menu().timeToSet[2], 31);
  PressTimes("r", 2);  // hour: 12 -> 0 after 12 raises, 23 after one lowering
  PressTimes("triangle", 12);
  EXPECT_EQ(Menu().timeToSet[3], 0);
  Press("cross");
  EXPECT_EQ(Menu().timeToSet[3], 23);
  PressTimes("r", 3);  // the cursor stops at the minute
  EXPECT_EQ(Menu().timeCursor, 4);
  Press("cross");
  EXPECT_EQ(Menu().timeToSet[4], 59);
  Press("triangle");
  EXPECT_EQ(Menu().timeToSet[4], 0);
  PressTimes("l", 6);  // the cursor stops at the year
  EXPECT_EQ(Menu().timeCursor, 0);
  PressTimes("triangle", 94);  // 2006 -> 2100, where cross has no effect
  EXPECT_EQ(Menu().timeToSet[0], 2100);
  Press("triangle cross");
  EXPECT_EQ(Menu().timeToSet[0], 2100);
  Press("cross");
  EXPECT_EQ(Menu().timeToSet[0], 2099);

  // leaving the menu and coming back keeps the time to set and clears the set-time flag
  Press("square");
  ASSERT_EQ(Menu().setTime, 1);
  GxoSetMode(KM_MODE_BLANK);
  ASSERT_TRUE(RunUntilMode(KM_MODE_BLANK));
  GxoSetMode(KM_MODE_DEBUGMENU);
  ASSERT_TRUE(RunUntilMode(KM_MODE_DEBUGMENU));
  kmFrameLoopOnce();
  EXPECT_EQ(Menu().timeToSet[0], 2099);
  EXPECT_EQ(Menu().timeToSet[1], 11);
  EXPECT_EQ(Menu().setTime, 0) << "the task's entry clears the set-time flag";
}

TEST_F(DebugMenu, PlaceholderMapsAreRefusedAndNothingButTheLoadedByteChanges) {
  const int32_t money = kmwemGetPlayerMoney();
  Press("left");  // map 0, a placeholder
  ASSERT_EQ(Menu().map, 0);
  Press("start");
  EXPECT_FALSE(RunUntilMode(KM_MODE_CHANGE, 5));
  EXPECT_EQ(GxoGetMode(), KM_MODE_DEBUGMENU);
  EXPECT_EQ(kmwemGetPlayerMoney(), money);
  EXPECT_EQ(qujPlayerIsLoaded(), 0);
  EXPECT_EQ(qujDebugMenuStart(), 0);
}

TEST_F(DebugMenu, StartEntersTheChosenMapWithTheChosenMoneyAndTime) {
  PressTimes("right", 21);  // map 1 -> 22
  ASSERT_EQ(Menu().map, 22);
  PressTimes("down", 2);  // money 100000 -> 103000
  PressTimes("right", 3);
  PressTimes("down", 5);  // the time line: set-time on, the year raised to 2007, 15:00
  Press("square");
  ASSERT_EQ(Menu().setTime, 1);
  Press("triangle");
  PressTimes("r", 3);
  PressTimes("triangle", 3);
  Press("start");
  ASSERT_TRUE(RunUntilMode(KM_MODE_FIELD));
  kmFrameLoopOnce();
  EXPECT_EQ(kmwemGetPlayerMapID(), 22);
  EXPECT_EQ(kmwemGetPlayerMoney(), 103000);
  const wemGameTime* t = kmwemGetGameTime();
  EXPECT_EQ(t->year, 2007);
  EXPECT_EQ(t->month, 7);
  EXPECT_EQ(t->day, 15);
  EXPECT_EQ(t->hour, 15);
  int32_t cell[2] = {-1, -1};
  qujPlayerGetGridPos(cell);
  EXPECT_EQ(cell[0], 13);
  EXPECT_EQ(cell[1], 13);
}

}  // namespace
