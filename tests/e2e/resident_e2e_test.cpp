// Talks end to end on the sample disc's map 22, in one run of the program: the residents are laid out
// and registered at the field entry, the player walks up to Marian with the pad and presses circle, her
// script shows the greeting under her name plate, the yes/no choice takes the answer and its reply, the
// talk ends and she wanders again; then a second talk with her takes the other answer (its script is
// read from the disc again).
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "field/FieldFixture.h"
#include "field/PlayerWalk.h"
#include "game/field/qujChara.h"
#include "game/field/qujPlayer.h"
#include "game/hobi/hobiMsgWin.h"
#include "game/script/voraNPC.h"
#include "game/script/voraScript.h"
#include "platform/PlatformPad.h"

namespace {

class ResidentTalk : public FieldFixture {
 protected:
  void Enter() {
    srand(26);
    EnterAfterTheWipe(22);
  }
  // Presses a button in the next frame and runs that frame.
  void Press(const char* button) {
    Tap(button);
    kmFrameLoopOnce();
  }
  // Holds the residents still with Marian three cells up the meadow from the player's start, walks up
  // to her (the stick up walks the player that way) and presses circle; returns once her script shows
  // its greeting.
  void WalkUpAndTalk() {
    for (int32_t n = 0; n < voraNPCGetCount(); n++) voraNPCSetState(n, 4);
    npc_ = voraNPCFindKind(259);
    if (!placed_) {
      K5WVector p{};
      qujPlayerGetPos(&p);
      there_ = {p.x, p.y, p.z + 3 * 39.2f, 1.0f};
      placed_ = true;
    }
    const K5WVector there = there_;
    qujCharaSetPos(voraNPCGetChr(npc_), &there);
    ASSERT_TRUE(WalkPlayerUpTo(there));
    Press("circle");
    ASSERT_EQ(voraScript.iNPCID, npc_);
    ASSERT_TRUE(kmStatusFlags & KM_STATUS_EVENT);
    // (the text-end flag of the last talk's window still reads 1 until this talk's window shows)
    for (int i = 0; i < 120 && !(kmhobiGetMsgWinStat() == 2 && kmhobiGetMsgEnd() == 1); i++) kmFrameLoopOnce();
    ASSERT_EQ(kmhobiGetMsgWinStat(), 2);
    ASSERT_EQ(kmhobiGetMsgEnd(), 1);
  }
  // Answers the question (circle on yes, or down and circle on no), then pages on until the script
  // ends; returns the script's records where a frame ended after the answer.
  std::set<int32_t> Answer(bool yes) {
    std::set<int32_t> pcs;
    for (int i = 0; i < 10; i++) kmFrameLoopOnce();  // the choice opens
    if (!yes) {
      Press("down");
      for (int i = 0; i < 3; i++) kmFrameLoopOnce();
    }
    Press("circle");
    pcs.insert(voraScriptState.pc);
    for (int i = 0; i < 300 && voraScriptState.running; i++) {
      if (i % 20 == 19)
        Press("circle");
      else
        kmFrameLoopOnce();
      if (voraScriptState.running) pcs.insert(voraScriptState.pc);
    }
    return pcs;
  }
  // Ends the talk: the script is done, the event and the name plate are gone, and she walks again.
  void ExpectTalkEndedAndSheWanders() {
    EXPECT_FALSE(voraScriptState.running);
    for (int i = 0; i < 20; i++) kmFrameLoopOnce();
    EXPECT_FALSE(kmStatusFlags & KM_STATUS_EVENT);
    EXPECT_EQ(kmhobiGetNamePlateStat(), 0);
    bool walked = false;
    for (int i = 0; i < 600 && !walked; i++) {
      kmFrameLoopOnce();
      walked = voraNPCGetState(npc_) == 1;
    }
    EXPECT_TRUE(walked);
  }
  int32_t npc_ = -1;
  bool placed_ = false;
  K5WVector there_{};
};

TEST_F(ResidentTalk, TwoTalksInARowTakeBothAnswersAndSheWandersAfterEach) {
  Enter();
  {
    SCOPED_TRACE("first talk: yes");
    ASSERT_NO_FATAL_FAILURE(WalkUpAndTalk());
    EXPECT_NE(kmhobiGetNamePlateStat(), 0);
    EXPECT_EQ(voraNPCGetState(npc_), 3);  // stopped for the talk
    const std::set<int32_t> pcs = Answer(true);
    EXPECT_EQ(voraScript.work_select, 0);
    EXPECT_TRUE(pcs.count(8)) << "the record after the yes reply";
    EXPECT_FALSE(pcs.count(10));
    ExpectTalkEndedAndSheWanders();
  }
  {
    SCOPED_TRACE("second talk: no");
    ASSERT_NO_FATAL_FAILURE(WalkUpAndTalk());
    EXPECT_NE(kmhobiGetNamePlateStat(), 0);
    EXPECT_EQ(voraNPCGetState(npc_), 3);
    const std::set<int32_t> pcs = Answer(false);
    EXPECT_EQ(voraScript.work_select, 1);
    EXPECT_TRUE(pcs.count(10)) << "the record after the no reply";
    EXPECT_FALSE(pcs.count(8));
    ExpectTalkEndedAndSheWanders();
  }
}

}  // namespace
