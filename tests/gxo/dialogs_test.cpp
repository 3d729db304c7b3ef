// The on-screen keyboard, message and network configuration dialogs: their status cycles, results,
// UCS-2 output and text limits, answered by the test and by the headless pad script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Sjis.h"
#include "gxo/GxoDialog.h"
#include "gxo/GxoSystem.h"
#include "platform/PlatformDialog.h"
#include "platform/PlatformPad.h"

namespace {

using quj_test::Sjis;

class DialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformDialogReset();
    PlatformPadReset();
    GxoSetUtilType(GXO_UTIL_NONE);
    GxoSetUtilStat(0);
    GxoOskStartUp();
    GxoNetReset();
    GxoSetOskText("", "");
  }
  void TearDown() override {
    PlatformDialogReset();
    PlatformPadReset();
  }
  // Frames of the active dialog until it has gone (the pad read first, as the frame loop does); the
  // dialog results seen while it ran.
  std::vector<int32_t> Run(void (*frame)()) {
    std::vector<int32_t> seen;
    for (int i = 0; i < 30 && GxoGetUtilType() != GXO_UTIL_NONE; ++i) {
      sceCtrlReadLatch(nullptr);
      seen.push_back(GxoGetUtilStat());
      frame();
    }
    EXPECT_EQ(GxoGetUtilType(), GXO_UTIL_NONE);
    return seen;
  }
};

TEST_F(DialogsTest, KeyboardResultsAndText) {
  struct Case {
    DialogAnswer answer;
    const char* typed;
    int32_t stat;
    const char* text;
  } cases[] = {
      {DialogAnswer::kText, "やまだ", GXO_UTIL_STAT_SUCCESS, "やまだ"},
      {DialogAnswer::kText, "A b", GXO_UTIL_STAT_SUCCESS, "A b"},
      {DialogAnswer::kOk, "", GXO_UTIL_STAT_CANCEL, ""},      // closed without editing
      {DialogAnswer::kCancel, "", GXO_UTIL_STAT_CANCEL, ""},  // cancelled
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_EQ(GxoStartOsk(0, 1), 0);
    EXPECT_EQ(GxoGetUtilType(), GXO_UTIL_OSK);
    PlatformDialogAnswer(c.answer, c.typed);
    const std::vector<int32_t> seen = Run(GxoOskFrame);
    for (int32_t s : seen) EXPECT_EQ(s, GXO_UTIL_STAT_RUN);  // running until it has gone
    EXPECT_GE(seen.size(), 4u);                              // init, visible, quit, finished, none
    EXPECT_EQ(GxoGetUtilStat(), c.stat);
    EXPECT_EQ(std::string(GxoGetOskText()), Sjis(c.text));
  }
}

TEST_F(DialogsTest, KeyboardOutputIsUcs2WithinItsLimit) {
  // the platform's record: the output in UCS-2, NUL-terminated, at most the limit
  SceUtilityOskData field{};
  SceUtilityOskParams params{};
  uint16_t out[8];
  params.base.size = sizeof params;
  params.datacount = 1;
  params.data = &field;
  field.outtext = out;
  field.outtextLength = 8;
  field.outtextLimit = 3;
  ASSERT_EQ(sceUtilityOskInitStart(&params), 0);
  PlatformDialogAnswer(DialogAnswer::kText, "吉吉の島");
  for (int i = 0; i < 8 && sceUtilityOskGetStatus() != kSceUtilityStatusNone; ++i) {
    sceUtilityOskUpdate(2);
    sceUtilityOskShutdownStart();
  }
  EXPECT_EQ(field.result, kSceOskResultChanged);
  EXPECT_EQ(std::vector<uint16_t>(out, out + 4), (std::vector<uint16_t>{0x5409, 0x5409, 0x306E, 0}));

  // the framework's limits
  EXPECT_EQ(GxoSetOskTextLimit(0), -1);
  EXPECT_EQ(GxoSetOskTextLimit(513), -1);
  EXPECT_EQ(GxoSetOskTextLimit(512), 512);
  EXPECT_EQ(GxoSetOskLines(51), -1);
  EXPECT_EQ(GxoSetOskLines(1), 1);
  EXPECT_EQ(GxoSetOskTextLimit(4), 4);
  ASSERT_EQ(GxoStartOsk(0, 1), 0);
  PlatformDialogAnswer(DialogAnswer::kText, "abcdefgh");
  Run(GxoOskFrame);
  EXPECT_STREQ(GxoGetOskText(), "abcd");
  const std::string text255(255, 'a'), text256(256, 'a');
  EXPECT_EQ(GxoSetOskText(text255.c_str(), text255.c_str()), 1);
  EXPECT_EQ(GxoSetOskText("", text256.c_str()), -1);
  EXPECT_EQ(GxoSetOskText(text256.c_str(), ""), -2);
}

TEST_F(DialogsTest, KeyboardStartsWithItsInitialText) {
  ASSERT_EQ(GxoSetOskText(Sjis("たろう").c_str(), Sjis("なまえ").c_str()), 1);
  ASSERT_EQ(GxoStartOsk(0, 1), 0);
  PlatformDialogAnswer(DialogAnswer::kOk);
  Run(GxoOskFrame);
  EXPECT_EQ(GxoGetUtilStat(), GXO_UTIL_STAT_CANCEL);  // confirmed unedited
  EXPECT_EQ(std::string(GxoGetOskText()), Sjis("たろう"));
}

TEST_F(DialogsTest, MessageDialog) {
  const std::string text255(255, 'x'), text256(256, 'x');
  EXPECT_EQ(GxoSetMsgDialogText(text256.c_str()), -2);
  EXPECT_EQ(GxoSetMsgDialogText(text255.c_str()), 1);
  // 255 half-width katakana: their UTF-8 is cut to the 512-byte message
  EXPECT_EQ(GxoSetMsgDialogText(std::string(255, '\xB1').c_str()), 1);
  for (DialogAnswer a : {DialogAnswer::kOk, DialogAnswer::kCancel}) {
    ASSERT_EQ(GxoStartMsgDialog(1, 1), 0);
    EXPECT_EQ(GxoGetUtilType(), GXO_UTIL_MSGDIALOG);
    // one dialog at a time: the keyboard is refused with the active type
    EXPECT_EQ(GxoStartOsk(0, 1), GXO_UTIL_MSGDIALOG);
    PlatformDialogAnswer(a);
    Run(GxoMsgDialogFrame);
    EXPECT_EQ(GxoGetUtilStat(), a == DialogAnswer::kOk ? GXO_UTIL_STAT_SUCCESS : GXO_UTIL_STAT_CANCEL);
  }
  GxoSetMsgDialogError(0x80020001);
  ASSERT_EQ(GxoStartMsgDialog(0, 1), 0);
  PlatformDialogAnswer(DialogAnswer::kOk);
  Run(GxoMsgDialogFrame);
  EXPECT_EQ(GxoGetUtilStat(), GXO_UTIL_STAT_SUCCESS);
}

TEST_F(DialogsTest, NetworkConfiguration) {
  ASSERT_EQ(GxoStartNetconf(1, 1), 0);
  PlatformNetState up = PlatformNetGetState();
  EXPECT_TRUE(up.net && up.inet && up.resolver && up.apctl);
  PlatformDialogAnswer(DialogAnswer::kOk);
  Run(GxoNetconfFrame);
  EXPECT_EQ(GxoGetUtilStat(), GXO_UTIL_STAT_SUCCESS);
  EXPECT_TRUE(PlatformNetGetState().apctl);  // stays up for the online task
  GxoApctlTerm();
  GxoNetTerm();

  ASSERT_EQ(GxoStartNetconf(1, 1), 0);
  PlatformDialogAnswer(DialogAnswer::kCancel);
  Run(GxoNetconfFrame);
  EXPECT_EQ(GxoGetUtilStat(), GXO_UTIL_STAT_CANCEL);
  up = PlatformNetGetState();
  EXPECT_FALSE(up.net || up.inet || up.resolver || up.apctl);
}

TEST_F(DialogsTest, NetworkDialogAcrossAModeEntryStillEnds) {
  ASSERT_EQ(GxoStartNetconf(1, 1), 0);
  GxoNetReset();  // a mode entry
  PlatformDialogAnswer(DialogAnswer::kOk);
  for (int i = 0; i < 5; ++i) GxoNetconfFrame();
  EXPECT_EQ(GxoGetUtilType(), GXO_UTIL_NETCONF);  // not updated by the framework any more
  EXPECT_TRUE(PlatformDialogVisible());
  sceUtilityNetconfUpdate(2);  // the co-op module's update
  Run(GxoNetconfFrame);
  EXPECT_EQ(GxoGetUtilStat(), GXO_UTIL_STAT_SUCCESS);  // and the active dialog, which holds the pad, is cleared
  GxoApctlTerm();
  GxoNetTerm();
}

TEST_F(DialogsTest, PadScriptAnswersTheDialogs) {
  std::string error;
  ASSERT_TRUE(PlatformPadParseScript("3 type:%E3%82%84ma%20da\n9 dialog:cancel\n", &error)) << error;
  ASSERT_EQ(GxoStartOsk(0, 1), 0);
  Run(GxoOskFrame);
  EXPECT_EQ(GxoGetUtilStat(), GXO_UTIL_STAT_SUCCESS);
  EXPECT_EQ(std::string(GxoGetOskText()), Sjis("やma da"));
  ASSERT_EQ(GxoStartMsgDialog(0, 1), 0);
  Run(GxoMsgDialogFrame);
  EXPECT_EQ(GxoGetUtilStat(), GXO_UTIL_STAT_CANCEL);
  // malformed answers are refused with the line
  EXPECT_FALSE(PlatformPadParseScript("3 dialog:maybe\n", &error));
  EXPECT_NE(error.find("line 1"), std::string::npos) << error;
  EXPECT_FALSE(PlatformPadParseScript("3 type:%G1\n", &error));
}

}  // namespace
