// The staff roll run frame by frame in this process: the resident picked at random, the credit lines,
// the closing lines and the end on the 201st closing frame, and the cross button.
#include <cstdlib>
#include <set>

#include "FieldFixture.h"
#include "game/field/qujChara.h"
#include "game/field/qujObject.h"
#include "game/modes/qujStaffRoll.h"
#include "platform/PlatformPad.h"

namespace {

class StaffRoll : public FieldFixture {
 protected:
  void Enter(unsigned seed) {
    std::srand(seed);
    GxoSetMode(KM_MODE_STAFFROLL);
    kmFrameLoopOnce();
    ASSERT_EQ(GxoGetMode(), KM_MODE_STAFFROLL);
  }
  static const QujStaffRollState& R() { return *qujStaffRollGetState(); }
  void TapCross() {
    std::string error;
    const std::string line = std::to_string(PlatformPadFramesRead() + 1) + " tap:cross\n";
    ASSERT_TRUE(PlatformPadParseScript(line, &error)) << error;
    kmFrameLoopOnce();
  }
  // Frames until the mode is `mode`, at most `limit`; -1 when it never came.
  int FramesUntilMode(int32_t mode, int limit) {
    for (int i = 1; i <= limit; i++) {
      kmFrameLoopOnce();
      if (GxoGetMode() == mode) return i;
    }
    return -1;
  }
};

TEST(StaffRollTable, TheCreditsHaveTheirBlankLinesAndEndMark) {
  int blanks = 0;
  for (int i = 0; i < 272; i++) {
    EXPECT_EQ(qujStaffRollTable[i].end, 0) << i;
    if (!qujStaffRollTable[i].text) blanks++;
  }
  EXPECT_EQ(blanks, 87);
  EXPECT_EQ(qujStaffRollTable[272].end, 1);
  int rows = 0;
  while (qujStaffRollGetResidents()[rows * 2] != -1) rows++;
  EXPECT_EQ(rows, 27);
}

TEST_F(StaffRoll, ARandomResidentWalksBesideTheProp) {
  std::set<int32_t> seen;
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(seed);
    if (seed > 1) {
      GxoSetMode(KM_MODE_BLANK);
      ASSERT_GT(FramesUntilMode(KM_MODE_BLANK, 5), 0);
    }
    Enter(seed);
    const int32_t model = R().resident;
    const int32_t* rows = qujStaffRollGetResidents();
    int32_t motion = -1;
    for (int i = 0; rows[i * 2] != -1; i++)
      if (rows[i * 2] == model) motion = rows[i * 2 + 1];
    ASSERT_NE(motion, -1) << "model " << model << " is not a resident of the table";
    // the sample disc has every resident's figure
    EXPECT_EQ(qujCharaGetModelId(R().chara), model);
    EXPECT_EQ(qujCharaGetMotion(R().chara), motion);
    EXPECT_EQ(qujCharaGetMotionLoop(R().chara), 1);
    K5WVector pos;
    qujCharaGetPos(R().chara, &pos);
    EXPECT_EQ(pos.x, 84.0f);
    EXPECT_EQ(pos.z, 70.0f);
    EXPECT_GE(R().object, 0);
    seen.insert(model);
  }
  EXPECT_GT(seen.size(), 1u);
}

TEST_F(StaffRoll, TheRollEndsOnThe201stClosingFrameAndGoesToTheTitle) {
  Enter(1);
  // the opening fade: no line yet, and cross is ignored
  TapCross();
  EXPECT_EQ(R().end, 0);
  EXPECT_EQ(R().next, 0);
  int frames = 0, mostLines = 0, closingFrames = 0;
  while (R().end == 0 && frames < 20000) {
    kmFrameLoopOnce();
    frames++;
    int lines = 0;
    for (const QujStaffRollSlot& s : R().slots) lines += s.inUse ? 1 : 0;
    if (lines > mostLines) mostLines = lines;
    if (R().closing) closingFrames++;
    if (closingFrames == 50) {
      EXPECT_LT(R().closingAlpha, 1.0f);
    }
    if (closingFrames == 51) {
      EXPECT_EQ(R().closingAlpha, 1.0f);
      EXPECT_EQ(R().hold, 1);
    }
  }
  ASSERT_EQ(R().end, 1);
  EXPECT_EQ(closingFrames, 201);
  EXPECT_EQ(R().hold, 151);
  EXPECT_EQ(R().next, 272);
  EXPECT_EQ(mostLines, 11);
  EXPECT_FALSE(qujCharaIsVisible(R().chara));
  // the lines still rising go on during the 30-frame fade to black, then the title follows
  float before[QUJ_STAFFROLL_SLOTS];
  for (int i = 0; i < QUJ_STAFFROLL_SLOTS; i++) before[i] = R().slots[i].y;
  kmFrameLoopOnce();
  for (int i = 0; i < QUJ_STAFFROLL_SLOTS; i++) {
    if (R().slots[i].inUse) {
      EXPECT_EQ(R().slots[i].y, before[i] - 1.0f) << i;
    }
  }
  EXPECT_EQ(FramesUntilMode(KM_MODE_TITLE, 60), 30 + 3);
}

TEST_F(StaffRoll, CrossAfterTheOpeningFadeCancelsTheRoll) {
  Enter(2);
  for (int i = 0; i < 100; i++) kmFrameLoopOnce();
  ASSERT_EQ(R().end, 0);
  EXPECT_GT(R().next, 0);
  TapCross();
  EXPECT_EQ(R().end, 1);
  EXPECT_EQ(R().closing, 0);
  EXPECT_GT(FramesUntilMode(KM_MODE_TITLE, 60), 30);
}

}  // namespace
