// Talk and selection commands against a fake message window and choice windows: selections wait for
// a finished message, the cancel flag, the number dial and the message-name dial.
#include <gtest/gtest.h>

#include <string>

#include "ScriptFixture.h"
#include "common/Sjis.h"

namespace {

using quj_test::Sjis;
using Talk = ScriptFixture;

void ShowMessageEnded() {
  Fake().msgWinStat = 2;
  Fake().msgEnd = 1;
}

TEST_F(Talk, Select2WaitsForAFinishedMessageAndCancelsOnlyWhenAllowed) {
  AddScript("pakon",
            "text q \"はい？<NUM>\"\n"
            "Talk q\nSelect2 0 0\nWaitSelect2\nSetWork 11 0 7\n"
            "Talk q\nSelect2 1 1\nWaitSelect2\nSetWork 12 0 7\nExit\n");
  AddScript("pekon", "Select2 1 0\nExit\n");
  Disc();
  voraScript.work_num = 3;
  Start(1);
  ASSERT_EQ(Fake().messages.size(), 1u);
  EXPECT_EQ(Fake().messages[0], Sjis("はい？３"));  // tags expanded
  // the window opens and types: the selection waits
  Frames(3);
  EXPECT_EQ(Fake().select2Open, 0);
  Fake().msgWinStat = 2;
  Frames(2);
  EXPECT_EQ(Fake().select2Open, 0);
  Fake().msgEnd = 1;
  Frames(1);
  EXPECT_EQ(Fake().select2Open, 1);
  EXPECT_EQ(Fake().select2Cursor, 0);
  // cross without the cancel flag does nothing; circle takes the row
  Fake().pressed[0] = 0x400;
  Frames(1);
  EXPECT_EQ(Fake().select2Open, 1);
  Fake().select2Cursor = 1;
  Fake().pressed[0] = 0x200;
  Frames(1);
  EXPECT_EQ(Fake().select2Open, 0);
  EXPECT_EQ(Fake().sounds.back(), 0);
  Frames(1);  // the next command in the next frame
  EXPECT_EQ(voraScript.work_num, 1);
  // the second question starts on "no" and may be cancelled
  ShowMessageEnded();
  Frames(1);
  EXPECT_EQ(Fake().select2Cursor, 1);
  Fake().pressed[0] = 0x400;
  Frames(2);
  EXPECT_EQ(voraScript.work_num2, -1);
  EXPECT_EQ(Fake().sounds.back(), 2);
  EXPECT_FALSE(Running());
  // with no message shown at all a selection keeps waiting
  Fake() = FakeWorld{};
  Start(2);
  Frames(5);
  EXPECT_TRUE(Running());
  EXPECT_EQ(Fake().select2Open, 0);
}

TEST_F(Talk, TalkEndWithoutAWindowGoesOnInTheNextFrame) {
  AddScript("pakon", "TalkEnd\nSetWorkCommon 4\nExit\n");
  Disc();
  Start(1);
  EXPECT_EQ(voraScript.work_common, 0);
  EXPECT_TRUE(Running());
  Frames(1);
  EXPECT_EQ(voraScript.work_common, 4);
}

TEST_F(Talk, NumberDial) {
  AddScript("pakon",
            "text q \"何番？\"\nTalk q\nSelectNumOpen 100\nWaitSelectNum\nSetWork 11 0 7\n"
            "SelectNumOpen 100\nWaitSelectNum\nExit\n");
  Disc();
  ShowMessageEnded();
  Start(1);
  Fake().msgWinStat = 2;
  Fake().msgEnd = 1;
  Frames(1);
  EXPECT_EQ(Fake().choiceText, Sjis("　　　"));
  Frames(1);
  ASSERT_FALSE(Fake().printed.empty());
  EXPECT_EQ(Fake().printed[1].second, Sjis("１００"));
  EXPECT_EQ(Fake().printed[0].first.first, 392 + 32);  // the ones digit, as at program start
  // one down press on the ones digit: 109; circle gives 9
  Fake().printed.clear();
  Fake().pressed[0] = 0x010;
  Frames(1);
  EXPECT_EQ(Fake().printed[1].second, Sjis("１０９"));
  Fake().pressed[0] = 0x200;
  Frames(2);  // the choice, then the next commands in the next frame (the second dial opens)
  EXPECT_EQ(voraScript.work_num, 9);
  // the cursor stays where the dial left it; right at the ones digit stays there; 050 gives 0
  for (uint32_t press : {0x008u, 0x020u, 0x004u, 0x004u, 0x004u, 0x004u, 0x004u, 0x020u, 0x020u, 0x010u}) {
    Fake().pressed[0] = press;
    Frames(1);
  }
  EXPECT_EQ(voraScriptState.select_digit, 0);
  EXPECT_EQ(Fake().printed.back().second, Sjis("▼"));
  EXPECT_EQ(Fake().printed[Fake().printed.size() - 2].second, Sjis("０５９"));
  Fake().pressed[0] = 0x200;
  Frames(1);
  EXPECT_EQ(voraScript.work_select, 0);  // -41 raised to 0
}

TEST_F(Talk, MessageNameDial) {
  AddScript("pakon",
            "text a \"一つ目\" name \"一\"\ntext b \"二つ目<NUM>\" name \"二\"\ntext c \"三\"\n"
            "Talk a\nSelectMsgOpen 0 1\nWaitSelectMsg\nExit\n");
  AddScript("pekon", "text a \"x\"\nTalk a\nSelectMsgOpen 0 1\nWaitSelectMsg\nExit\n");
  Disc();
  voraScript.work_select = 0;
  voraScript.work_num = 2;
  Start(1);
  ShowMessageEnded();
  Frames(2);
  // up from the first name stays on it; down on the last stays there
  for (uint32_t press : {0x004u, 0x010u, 0x010u, 0x010u}) {
    Fake().pressed[0] = press;
    Frames(1);
  }
  EXPECT_EQ(voraScript.work_select, 1);
  EXPECT_EQ(Fake().printed.back().second, Sjis("▼"));
  EXPECT_EQ(Fake().printed[Fake().printed.size() - 2].second, Sjis("二"));
  Fake().pressed[0] = 0x200;
  Frames(1);
  EXPECT_EQ(Fake().messages.back(), Sjis("二つ目２"));
  Frames(1);
  EXPECT_FALSE(Running());
  // a script without names: the dial stays on entry 0, never on -1
  Fake() = FakeWorld{};
  voraScript.work_select = -1;
  Start(2);
  ShowMessageEnded();
  Frames(2);
  Fake().pressed[0] = 0x004;
  Frames(1);
  EXPECT_EQ(voraScript.work_select, 0);
  Fake().pressed[0] = 0x200;
  Frames(1);
  EXPECT_EQ(Fake().messages.back(), "x");
}

}  // namespace
