// The jigsaw window over the window task: solved and shuffled layouts, picking up and placing pieces
// up to the completion (event flag 3 once), the cursor's limits, the closing refused with a piece in
// hand, the bonus file's expiry and picture checks, and the window section after many openings.
#include "game/menu/hobiJigsawWin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "MenuWindowFixture.h"
#include "common/PictureSamples.h"
#include "game/script/voraNPC.h"
#include "game/script/voraScript.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraJigsawData.h"
#include "game/state/wemBonusJigsaw.h"
#include "game/state/wemPlayer.h"

namespace {

constexpr int32_t kPuzzle = 3;

class Jigsaw : public hobi_test::MenuWindowTest {
 protected:
  void SetUp() override {
    MenuWindowTest::SetUp();
    // On the home island, as the program starts (on the second island every puzzle is the bonus one),
    // whatever map an earlier test left the player on.
    mapBefore_ = kmwemGetPlayerMapID();
    kmwemSetPlayerMapID(0);
    kmvoraClearJigsawCompFlag(kPuzzle);
    kmvoraSetEventFlagValue(3, 0);
  }
  void TearDown() override {
    if (voraJigsawIsActive()) {
      Step(1, QUJ_PAD_CROSS);
      FramesUntil([] { return voraJigsawIsActive() == 0; }, {voraJigsawProc});
    }
    kmvoraClearJigsawCompFlag(kPuzzle);
    kmvoraSetEventFlagValue(3, 0);
    kmwemSetPlayerMapID(mapBefore_);
    MenuWindowTest::TearDown();
  }
  int32_t mapBefore_ = 0;
  void Step(int n, uint32_t press = 0) { Frames(n, {voraJigsawProc}, press); }
  void Press(uint32_t press, int times) {
    for (int i = 0; i < times; i++) Step(1, press);
  }
  void OpenAndPlay(int32_t puzzle) {
    voraJigsawOpen(puzzle);
    ASSERT_GT(FramesUntil([] { return voraJigsawGetView().state == VORA_JIGSAW_PLAY; }, {voraJigsawProc}), 0);
  }
  // Puzzle kPuzzle solved but for piece 0, which lies in the spare column's first cell.
  static void AllButOne() {
    voraJigsawSetSolved(kPuzzle);
    voraJigsawSetPiece(kPuzzle, 0, 0, -1);
    voraJigsawSetPiece(kPuzzle, 5, 0, 0);
  }
  static bool Shown(int32_t s) { return s >= 0 && Gxo2DGetSpriteDisp(s) == 1; }
};

TEST_F(Jigsaw, SolvedAndShuffledLayoutsKeepEveryPiece) {
  voraJigsawSetSolved(kPuzzle);
  EXPECT_EQ(voraJigsawIsSolved(kPuzzle), 1);
  EXPECT_EQ(voraJigsawGetPiece(kPuzzle, 4, 3), 19);
  EXPECT_EQ(voraJigsawGetPiece(kPuzzle, 5, 2), -1);
  std::srand(7);
  voraJigsawShuffle(kPuzzle);
  std::vector<int32_t> all;
  for (int32_t r = 0; r < 4; r++)
    for (int32_t c = 0; c < 6; c++) all.push_back(voraJigsawGetPiece(kPuzzle, c, r));
  std::sort(all.begin(), all.end());
  std::vector<int32_t> expected = {-1, -1, -1, -1};
  for (int32_t k = 0; k < 20; k++) expected.push_back(k);
  EXPECT_EQ(all, expected);
  EXPECT_EQ(voraJigsawIsSolved(kPuzzle), 0);
  // Puzzle 25 is the bonus grid, apart from the main puzzles'.
  voraJigsawSetSolved(kVoraJigsawBonus);
  EXPECT_EQ(kmvoraGetBonusJigsawBoard(2, 1), 7);
}

TEST_F(Jigsaw, PickAndPlaceUpToTheCompletion) {
  AllButOne();
  OpenAndPlay(kPuzzle);
  voraJigsawView v = voraJigsawGetView();
  EXPECT_EQ(v.line, 1);
  EXPECT_EQ(v.edit, 1);
  // The cursor stops at column 5 and row 3.
  Press(QUJ_PAD_RIGHT, 7);
  Press(QUJ_PAD_DOWN, 5);
  EXPECT_EQ(voraJigsawGetView().column, 5);
  EXPECT_EQ(voraJigsawGetView().row, 3);
  Press(QUJ_PAD_UP, 5);
  // Circle on the spare cell picks piece 0 up; circle on an occupied cell keeps it in hand.
  Step(1, QUJ_PAD_CIRCLE);
  v = voraJigsawGetView();
  EXPECT_EQ(v.holding, 1);
  EXPECT_EQ(v.heldPiece, 0);
  EXPECT_EQ(voraJigsawGetPiece(kPuzzle, 5, 0), -1);
  Step(1, QUJ_PAD_LEFT);
  EXPECT_EQ(hobi_test::Capture([&] { Step(1, QUJ_PAD_CIRCLE); }).sounds, std::vector<int>{0});
  EXPECT_EQ(voraJigsawGetView().holding, 1);
  EXPECT_EQ(Gxo2DGetSpritePrio(voraJigsawGetPieceSprite(0)), -10);
  // Cross with a piece in hand only refuses.
  EXPECT_EQ(hobi_test::Capture([&] { Step(1, QUJ_PAD_CROSS); }).sounds, std::vector<int>{2});
  EXPECT_EQ(voraJigsawGetView().state, VORA_JIGSAW_PLAY);
  // Into its home cell: the puzzle is complete, flag 3 is set once.
  Press(QUJ_PAD_LEFT, 4);
  EXPECT_EQ(hobi_test::Capture([&] { Step(1, QUJ_PAD_CIRCLE); }).sounds, (std::vector<int>{0, 20}));
  v = voraJigsawGetView();
  EXPECT_EQ(v.holding, 0);
  EXPECT_EQ(v.complete, 1);
  EXPECT_EQ(v.edit, 0);
  EXPECT_EQ(v.reset, 0);
  EXPECT_EQ(kmvoraGetEventFlag(3), 1);
  EXPECT_TRUE(Shown(voraJigsawGetCompletionSprite()));
  // Circle does nothing more; cross closes.
  Step(1, QUJ_PAD_CIRCLE);
  EXPECT_EQ(voraJigsawGetPiece(kPuzzle, 0, 0), 0);
  Step(1, QUJ_PAD_CROSS);
  ASSERT_GT(FramesUntil([] { return voraJigsawIsActive() == 0; }, {voraJigsawProc}), 0);

  // The script records the completion; a replay reshuffles with triangle and its completion does not
  // set flag 3 again.
  kmvoraSetEventFlagValue(3, 0);
  kmvoraSetJigsawCompFlag(kPuzzle);
  OpenAndPlay(kPuzzle);
  v = voraJigsawGetView();
  EXPECT_EQ(v.line, 0);
  EXPECT_EQ(v.reset, 1);
  std::srand(3);
  Step(1, QUJ_PAD_TRIANGLE);
  EXPECT_EQ(voraJigsawGetView().line, 1);
  AllButOne();
  Press(QUJ_PAD_RIGHT, 5);
  Step(1, QUJ_PAD_CIRCLE);
  Press(QUJ_PAD_LEFT, 5);
  Step(1, QUJ_PAD_CIRCLE);
  v = voraJigsawGetView();
  EXPECT_EQ(v.complete, 1);
  EXPECT_EQ(v.reset, 1);
  EXPECT_EQ(kmvoraGetEventFlag(3), 0);
}

// The debug solve lays the puzzle out solved and takes the pieces still hidden on the island off
// through the residents' manager the program hands down.
TEST_F(Jigsaw, TheDebugSolveTakesTheHiddenPiecesOff) {
  kmvoraResetJigsawPieces();
  kmvoraSetJigsawPiecePos(4, 30, 6, 7);
  kmvoraSetJigsawPiecePos(9, 22, 3, 3);
  voraNPCPlacePieces();  // the hunt's records of the two hidden pieces
  voraJigsawSetRemoveHiddenPieces(voraNPCClearPieces);
  kmvoraSetDebugMode(1);
  AllButOne();
  OpenAndPlay(kPuzzle);
  Step(1, QUJ_PAD_R);
  EXPECT_EQ(voraJigsawIsSolved(kPuzzle), 1);
  EXPECT_EQ(kmvoraGetEventFlag(3), 1);
  for (int32_t piece : {4, 9}) {
    int32_t map, x, z;
    kmvoraGetJigsawPiecePos(piece, &map, &x, &z);
    EXPECT_EQ(map, VORA_JIGSAW_NO_MAP) << piece;
  }
  kmvoraSetDebugMode(0);
  voraJigsawSetRemoveHiddenPieces(nullptr);
}

// The program's start-up lays the bonus puzzle out shuffled, the same way the bonus file's new
// identifier does.
TEST_F(Jigsaw, TheStartUpShufflesTheBonusPuzzle) {
  const auto layout = [] {
    std::vector<int32_t> cells;
    for (int32_t r = 0; r < 4; r++)
      for (int32_t c = 0; c < 6; c++) cells.push_back(voraJigsawGetPiece(kVoraJigsawBonus, c, r));
    return cells;
  };
  voraJigsawSetSolved(kVoraJigsawBonus);
  std::srand(11);
  voraScriptStartUp();
  const std::vector<int32_t> started = layout();
  EXPECT_EQ(voraJigsawIsSolved(kVoraJigsawBonus), 0);
  std::srand(11);
  voraJigsawSetSolved(kVoraJigsawBonus);
  voraJigsawShuffle(kVoraJigsawBonus);
  EXPECT_EQ(layout(), started);
}

// A puzzle solved but not yet recorded shows its completion picture without outlines or cursor.
TEST_F(Jigsaw, ASolvedPuzzleNotYetRecordedOpensComplete) {
  voraJigsawSetSolved(kPuzzle);
  OpenAndPlay(kPuzzle);
  const voraJigsawView v = voraJigsawGetView();
  EXPECT_EQ(v.complete, 1);
  EXPECT_EQ(v.line, 0);
  EXPECT_EQ(v.edit, 0);
  EXPECT_TRUE(Shown(voraJigsawGetCompletionSprite()));
  Step(1, QUJ_PAD_TRIANGLE);  // no reshuffle
  EXPECT_EQ(voraJigsawIsSolved(kPuzzle), 1);
}

TEST_F(Jigsaw, FiftyOpeningsLeaveTheWindowSectionAsItWas) {
  picwrite::GimOptions o;
  const std::vector<uint8_t> picture = samples::Gim({samples::Pattern(256, 256, 16)}, o);
  MakeDisc({{"USRDIR/data/jigsaw/window30.gim", picture},
            {"USRDIR/data/jigsaw/icon203.gim", picture},
            {"USRDIR/data/jigsaw/window45.gim", picture}});
  StartDisc();
  voraJigsawSetSolved(kPuzzle);
  kmvoraSetJigsawCompFlag(kPuzzle);
  const int32_t freeBefore = GxoGetSectionFreeSize(8);
  for (int i = 0; i < 50; i++) {
    if (i % 2 == 0) {
      OpenAndPlay(kPuzzle);
      EXPECT_GE(Gxo2DGetSpriteTex(voraJigsawGetPieceSprite(0)), 0);
      Step(1, QUJ_PAD_CROSS);
    } else {
      voraJigsawViewOpen(kPuzzle);
      ASSERT_GT(FramesUntil([] { return voraJigsawGetView().state == VORA_JIGSAW_PLAY; }, {voraJigsawProc}), 0);
      voraJigsawViewStartClose();
    }
    ASSERT_GT(FramesUntil([] { return voraJigsawIsActive() == 0; }, {voraJigsawProc}), 0);
  }
  EXPECT_EQ(GxoGetSectionFreeSize(8), freeBefore);
}

TEST(JigsawBonusFile, ExpiryAndPictureChecks) {
  std::vector<uint8_t> record(WEM_BONUS_JIGSAW_SIZE);
  const int32_t expiry[3] = {2006, 7, 15};
  std::memcpy(record.data() + 71824, expiry, sizeof expiry);
  const struct {
    int32_t year, month, day, expired;
  } dates[] = {{2006, 7, 15, 0}, {2006, 7, 16, 1}, {2006, 7, 14, 0}, {2006, 8, 1, 1},
               {2006, 6, 30, 0}, {2007, 1, 1, 1},  {2005, 12, 31, 0}};
  for (const auto& d : dates)
    EXPECT_EQ(voraJigsawBonusExpired(record.data(), d.year, d.month, d.day), d.expired) << d.month << "/" << d.day;

  picwrite::GimOptions o;
  const std::vector<uint8_t> gim = samples::Gim({samples::Pattern(64, 64, 16)}, o);
  ASSERT_FALSE(gim.empty());
  std::memcpy(record.data() + 144, gim.data(), gim.size());
  const struct {
    uint32_t size;
    int32_t ok;
  } sizes[] = {{uint32_t(gim.size()), 1}, {0, 0}, {71681, 0}, {0xffffffffu, 0}, {16, 0}};
  for (const auto& s : sizes) {
    std::memcpy(record.data(), &s.size, 4);
    EXPECT_EQ(voraJigsawBonusPictureOk(record.data(), WEM_BONUS_JIGSAW_SIZE), s.ok) << s.size;
  }
  const uint32_t size = uint32_t(gim.size());
  std::memcpy(record.data(), &size, 4);
  record[144] = 'X';  // not a GIM
  EXPECT_EQ(voraJigsawBonusPictureOk(record.data(), WEM_BONUS_JIGSAW_SIZE), 0);
}

}  // namespace
