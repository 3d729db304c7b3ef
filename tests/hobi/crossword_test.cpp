// The crossword: when the answers are kept or reset at a field start, completion and what it sets,
// the letters a piece reveals, the piece-cell rule, words and hints, and the window's kana panel
// (voiced and semi-voiced marks, the cursor's advance and wrapping, completion by typing).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "CrosswordFixture.h"
#include "common/PictureSamples.h"
#include "game/menu/hobiCrossword.h"
#include "game/menu/hobiIslandMapWin.h"
#include "gxo/GxoMem.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxo3d/Gxo3DTexture.h"

namespace {

using hobi_test::Capture;
using hobi_test::CrosswordFixture;
using quj_test::Sjis;

constexpr uint32_t kUp = QUJ_PAD_UP, kDown = QUJ_PAD_DOWN, kLeft = QUJ_PAD_LEFT, kRight = QUJ_PAD_RIGHT;
constexpr uint32_t kCircle = QUJ_PAD_CIRCLE, kCross = QUJ_PAD_CROSS, kR = QUJ_PAD_R;

std::string Cell(int32_t i) { return std::string(hobiCrossGetAnswerCell(i), 2); }

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

class CrosswordTest : public CrosswordFixture {
 protected:
  // Opens the window and waits until it answers (or shows the completed puzzle).
  static void OpenWindow() {
    kmhobiOpenCrossword();
    for (int i = 0; i < 12 && kmhobiGetCrosswordStat() == HOBI_CROSS_OPENING; i++) Frame();
    Frame();
  }
  // Moves the kana cursor to key (kx, ky) and enters it.
  static void Key(int32_t kx, int32_t ky) {
    while (hobiCrossGetView().ky != ky) Frame(kDown);
    while (hobiCrossGetView().kx != kx) Frame(kRight);
    Frame(kCircle);
  }
  // From the grid: circle opens the kana panel, which takes keys from the frame after.
  static void OpenPanel() {
    Frame(kCircle);
    Frame();
    ASSERT_EQ(hobiCrossGetView().panel, HOBI_KANA_ACTIVE);
  }
  // A disc with the 5 x 5 crossword, its picture and a second window picture `other`; memory sections
  // of the game's own sizes in place of the fixture's, the texture layer started and the crossword
  // loaded as the program's start-up does.
  void StartWithPictures(const std::string& other) {
    const std::vector<uint8_t> picture = samples::Gim({samples::Pattern(192, 256, 16)}, picwrite::GimOptions{});
    MakeDisc({{"USRDIR/data/cwdat/1.bin", hobi_test::CrosswordFile(hobi_test::kCrossFive)},
              {"USRDIR/data/window/2d/cw_elmnt.gim", picture},
              {"USRDIR/data/window/2d/" + other + ".gim", picture}});
    StartDisc();
    GxoReleaseMemSections();  // the fixture's sections go back to the console heap before these
    BuildTestMemSections(10, 1 << 20);
    Gxo3DTextureStartUp();
    hobiCrosswordLoad();
  }
};

// ---- Reset rules

TEST_F(CrosswordTest, AnswersAreKeptOrResetAtTheFieldStart) {
  const struct {
    const char* what;
    int32_t savedId;
    int32_t lastYear, lastMonth, nowYear, nowMonth;
    bool kept;
  } cases[] = {
      {"a new game", -1, 2006, 7, 2006, 7, false},
      {"the same week", 1, 2006, 7, 2006, 7, true},
      {"31 December to 1 January", 1, 2006, 12, 2007, 1, true},
      {"the same id a year later", 1, 2006, 3, 2007, 3, false},
      {"November to January", 1, 2006, 11, 2007, 1, false},
      {"December to January two years on", 1, 2005, 12, 2007, 1, false},
      {"another puzzle's answers", 3, 2006, 7, 2006, 7, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    hobiCrossAnswer saved;
    kmhobiGetCrossAnswer(&saved);
    std::memcpy(saved.entry[0], Sjis("メ").c_str(), 2);
    saved.id = c.savedId;
    kmhobiSetCrossAnswer(&saved);
    kmvoraSetEventFlag(HOBI_FLAG_CROSS_COMP);
    kmvoraSetEventFlag(HOBI_FLAG_CROSS_COMP_2);
    SetLastPlay(c.lastYear, c.lastMonth);
    kmwemSetGameTime(c.nowYear, c.nowMonth, 1, 12, 0, 0);
    kmwemUpdateGameTime();
    FieldStart();
    EXPECT_EQ(Cell(0), c.kept ? Sjis("メ") : Sjis("０"));
    EXPECT_EQ(kmvoraGetEventFlag(HOBI_FLAG_CROSS_COMP) != 0, c.kept);
    EXPECT_EQ(kmvoraGetEventFlag(HOBI_FLAG_CROSS_COMP_2) != 0, c.kept);
    EXPECT_EQ(kmhobiGetCrossAnswerID(), 1);
    EXPECT_EQ(hobiCrossGetSide(), 5);
  }
}

// ---- Completion

TEST_F(CrosswordTest, CompletionSetsItsFlagsAndCountsTheDiaryClearOnce) {
  FieldStart();
  for (int32_t i = 0; i < 25; i++)
    if (!hobiCrossIsBlocked(i) && i != 24 - 2) hobiCrossReveal(i % 5, i / 5, HOBI_REVEAL_CELL);
  EXPECT_EQ(hobiCrossCheckComplete(1), 0) << "one cell is still empty";
  hobiCrossReveal(2, 4, HOBI_REVEAL_CELL);
  const auto run = Capture([] {
    EXPECT_EQ(hobiCrossCheckComplete(1), 1);
    EXPECT_EQ(hobiCrossCheckComplete(1), 0);  // already complete: nothing happens
  });
  EXPECT_EQ(run.sounds, std::vector<int>({HOBI_CROSS_SE_COMPLETE}));
  EXPECT_EQ(Count(run.log, "kmwemClearCross inc"), 1);
  EXPECT_NE(kmvoraGetEventFlag(HOBI_FLAG_CROSS_COMP), 0);
  EXPECT_NE(kmvoraGetEventFlag(HOBI_FLAG_CROSS_ONCE + 1), 0);
  EXPECT_EQ(kmvoraGetEventFlag(HOBI_FLAG_NET_CROSS_COMP), 0);
}

TEST_F(CrosswordTest, TheDownloadedCrosswordCompletesWithItsOwnFlag) {
  qujCrossData net;
  const std::vector<uint8_t> bytes = hobi_test::CrosswordFile(hobi_test::kCrossFive);
  std::memcpy(&net, bytes.data(), sizeof net);
  kmqujSetNetCrossData(&net);
  kmtezSetNetCrossWorldFlag(1);
  kmhobiSetNetCrossAnswerID(HOBI_CROSS_ID_NEW_DOWNLOAD);
  kmvoraSetEventFlag(HOBI_FLAG_NET_CROSS_COMP);  // the last download's completion
  kmwemSetPlayerMapID(85);
  FieldStart();
  EXPECT_EQ(kmvoraGetEventFlag(HOBI_FLAG_NET_CROSS_COMP), 0) << "a new download starts afresh";
  EXPECT_EQ(kmhobiGetNetCrossAnswerID(), HOBI_CROSS_ID_NONE);
  hobiCrossReveal(0, 4, HOBI_REVEAL_ALL);
  const auto run = Capture([] { EXPECT_EQ(hobiCrossCheckComplete(0), 1); });
  EXPECT_TRUE(run.sounds.empty());
  EXPECT_EQ(Count(run.log, "kmwemClearCross"), 0);
  EXPECT_NE(kmvoraGetEventFlag(HOBI_FLAG_NET_CROSS_COMP), 0);
  EXPECT_EQ(kmvoraGetEventFlag(HOBI_FLAG_CROSS_COMP), 0);
  EXPECT_EQ(kmvoraGetEventFlag(HOBI_FLAG_CROSS_ONCE + 1), 0);
}

// A week whose file is missing: no cells, size class 0, never complete; the window opens and closes.
TEST_F(CrosswordTest, AMissingPuzzleNeverCompletes) {
  kmwemSetCrossMapID(7);
  FieldStart();
  EXPECT_EQ(hobiCrossGetSide(), 0);
  EXPECT_EQ(kmhobiGetCrosswordSize(), 0);
  EXPECT_EQ(kmvoraGetCrosswordPos2Idx(1, 1), 3);  // an unknown size counts rows of 2
  EXPECT_EQ(hobiCrossCheckComplete(1), 0);
  OpenWindow();
  for (uint32_t b : {kCircle, kLeft, kUp, kR, kCross}) Frame(b);
  Frames(10);
  EXPECT_EQ(kmhobiGetCrosswordStat(), HOBI_CROSS_CLOSED);
  EXPECT_EQ(kmvoraGetEventFlag(HOBI_FLAG_CROSS_COMP), 0);
}

// ---- Model queries

TEST_F(CrosswordTest, SizeClassesAndBlockedCells) {
  FieldStart();
  EXPECT_EQ(kmhobiGetCrosswordSize(), 1);
  EXPECT_EQ(kmvoraGetCrosswordPos2Idx(2, 3), 17);
  int32_t xs[144], ys[144], count = 0;
  kmhobiGetCrossBlockCells(xs, ys, &count);
  ASSERT_EQ(count, 13);
  EXPECT_EQ(xs[0], 3);  // (3, 0) is the first blocked cell
  EXPECT_EQ(ys[0], 0);
  EXPECT_EQ(xs[12], 4);
  EXPECT_EQ(ys[12], 4);
  kmwemSetCrossMapID(3);
  FieldStart();
  EXPECT_EQ(kmhobiGetCrosswordSize(), 4);
  EXPECT_EQ(kmvoraGetCrosswordPos2Idx(2, 3), 38);
  kmhobiGetCrossBlockCells(xs, ys, &count);
  EXPECT_EQ(count, 127);
}

TEST_F(CrosswordTest, PiecesStandWhereTwoWordsCross) {
  FieldStart();
  const struct {
    int32_t x, y, result;
  } cases[] = {
      {0, 0, 0},   // corner: its right and lower neighbours are open
      {2, 0, 0},   // ネ of メガネ and ネコ
      {1, 0, -1},  // ガ: no open cell above or below
      {4, 0, -1},  // イ in the last column: its one horizontal neighbour is blocked
      {0, 1, -1},  // ロ in the first column: its right neighbour is blocked
      {0, 4, -1},  // ハ in the last row: the cell above is blocked
      {3, 0, -1},  // blocked
      {5, 0, -1}, {0, 5, -1}, {-1, 0, -1}, {0, -1, -1},  // outside
  };
  for (const auto& c : cases) EXPECT_EQ(kmhobiCanPutCrossPiece(c.x, c.y), c.result) << c.x << "," << c.y;
}

TEST_F(CrosswordTest, WordsAndTheirHints) {
  FieldStart();
  const struct {
    int32_t x, y;
    int32_t acrossStart, acrossLen, downStart, downLen;
    const char* acrossHint;  // nullptr: none
    const char* downHint;
  } cases[] = {
      {1, 0, 0, 3, 0, 1, "目にかけるもの", nullptr}, {2, 1, 2, 1, 0, 2, nullptr, "ニャー"},
      {4, 2, 4, 1, 0, 3, nullptr, "赤い実"},         {0, 2, 0, 1, 0, 3, nullptr, "甘い果物"},
      {2, 4, 0, 3, 4, 1, "郵便のカード", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    int32_t start = -1;
    EXPECT_EQ(hobiCrossAcrossWord(c.x, c.y, &start), c.acrossLen);
    EXPECT_EQ(start, c.acrossStart);
    const char* hint = hobiCrossFindHint(1, start, c.y);
    EXPECT_EQ(hint ? std::string(hint) : "", c.acrossHint ? Sjis(c.acrossHint) : "");
    EXPECT_EQ(hobiCrossDownWord(c.x, c.y, &start), c.downLen);
    EXPECT_EQ(start, c.downStart);
    hint = hobiCrossFindHint(0, c.x, start);
    EXPECT_EQ(hint ? std::string(hint) : "", c.downHint ? Sjis(c.downHint) : "");
  }
  // a hint is found only from its word's start cell
  EXPECT_EQ(hobiCrossFindHint(1, 1, 0), nullptr);
  int32_t start = 0;
  EXPECT_EQ(hobiCrossAcrossWord(3, 0, &start), 0) << "a blocked cell has no word";
}

TEST_F(CrosswordTest, RevealKinds) {
  const struct {
    const char* what;
    int32_t kind, x, y;
    const char* cells;  // 25 characters: the letter now in each cell, "・" for none
    const char* marks;  // 25 digits
  } cases[] = {
      {"the piece's cell", HOBI_REVEAL_CELL, 2, 1, "・・・・・・・コ・・・・・・・・・・・・・・・・・",
       "0000000100000000000000000"},
      {"both words", HOBI_REVEAL_WORDS, 2, 0, "メガネ・・・・コ・・・・・・・・・・・・・・・・・",
       "1110000100000000000000000"},
      {"the whole puzzle", HOBI_REVEAL_ALL, 0, 4, "メガネ・イロ・コ・チン・・・ゴ・・・・・ハガキ・・",
       "0000000000000000000011100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kmhobiClearCrossAnswer();
    FieldStart();
    hobiCrossReveal(c.x, c.y, c.kind);
    const std::string cells = Sjis(c.cells);
    for (int32_t i = 0; i < 25; i++) {
      const std::string want = cells.substr(2 * i, 2) == Sjis("・") ? Sjis("０") : cells.substr(2 * i, 2);
      EXPECT_EQ(Cell(i), want) << i;
      EXPECT_EQ(hobiCrossGetMark(i), c.marks[i] - '0') << i;
    }
  }
  // everything revealed: the next opening completes the puzzle without the completion sound
  const auto run = Capture([] { OpenWindow(); });
  EXPECT_EQ(std::count(run.sounds.begin(), run.sounds.end(), HOBI_CROSS_SE_COMPLETE), 0);
  EXPECT_EQ(kmhobiGetCrosswordStat(), HOBI_CROSS_COMPLETED);
  EXPECT_NE(kmvoraGetEventFlag(HOBI_FLAG_CROSS_COMP), 0);
}

// ---- The window

TEST_F(CrosswordTest, KanaThenTheVoicedMarkMakesTheCellBehindVoiced) {
  FieldStart();
  OpenWindow();
  ASSERT_EQ(kmhobiGetCrosswordStat(), HOBI_CROSS_ANSWERING);
  OpenPanel();
  Key(0, 1);  // カ into (0, 0); the cursor goes on to (1, 0)
  EXPECT_EQ(Cell(0), Sjis("カ"));
  EXPECT_EQ(hobiCrossGetView().cx, 1);
  auto run = Capture([] { Key(8, 4); });  // the voiced mark: the cell behind becomes ガ
  EXPECT_EQ(Cell(0), Sjis("ガ"));
  EXPECT_EQ(Cell(1), Sjis("０"));
  EXPECT_EQ(hobiCrossGetView().cx, 1) << "the cursor stays";
  EXPECT_EQ(run.sounds.back(), HOBI_CROSS_SE_OK);
  run = Capture([] { Frame(kCircle); });  // again: refused, the last key is now the mark
  EXPECT_EQ(run.sounds, std::vector<int>({HOBI_CROSS_SE_REFUSE}));
  EXPECT_EQ(Cell(0), Sjis("ガ"));
  // the entries reached the save block
  hobiCrossAnswer saved;
  kmhobiGetCrossAnswer(&saved);
  EXPECT_EQ(std::string(saved.entry[0], 2), Sjis("ガ"));
}

TEST_F(CrosswordTest, MarksOnTheCellItselfAndTheirRefusals) {
  FieldStart();
  OpenWindow();
  OpenPanel();
  Key(0, 0);      // ア into (0, 0)
  Key(5, 0);      // ハ into (1, 0), the cursor on to (2, 0)
  Frame(kCross);  // back to the grid
  Frame(kLeft);   // onto the typed ハ
  OpenPanel();
  Key(8, 4);  // the voiced mark converts the cell itself and the cursor advances
  EXPECT_EQ(Cell(1), Sjis("バ"));
  EXPECT_EQ(hobiCrossGetView().cx, 2);
  Key(6, 0);  // ヒ into (2, 0): the next cell is blocked, the cursor stays
  EXPECT_EQ(hobiCrossGetView().cx, 2);
  Key(7, 4);  // the semi-voiced mark: ピ
  EXPECT_EQ(Cell(2), Sjis("ピ"));
  // on (2, 0), whose next cell is blocked: each key lands on the cell itself
  const struct {
    const char* what;
    int32_t kx, ky;
    const char* cell;
    bool refused;
  } steps[] = {
      {"カ", 0, 1, "カ", false},
      {"the semi-voiced mark after カ", 7, 4, "カ", true},
      {"the voiced mark on カ", 8, 4, "ガ", false},
      {"the voiced mark on ガ", 8, 4, "ガ", true},
      {"the semi-voiced mark on ガ", 7, 4, "ガ", true},
      {"ア", 0, 0, "ア", false},
      {"the voiced mark on ア", 8, 4, "ア", true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    const auto run = Capture([&step] { Key(step.kx, step.ky); });
    ASSERT_FALSE(run.sounds.empty());
    EXPECT_EQ(run.sounds.back(), step.refused ? HOBI_CROSS_SE_REFUSE : HOBI_CROSS_SE_OK);
    EXPECT_EQ(Cell(2), Sjis(step.cell));
  }
}

TEST_F(CrosswordTest, TheCursorStopsAtTheEdgeAndWrapsInTheGrid) {
  FieldStart();
  OpenWindow();
  Frame(kLeft);  // from column 0 to the last column
  EXPECT_EQ(hobiCrossGetView().cx, 4);
  Frame(kUp);  // from row 0 to the last row
  EXPECT_EQ(hobiCrossGetView().cy, 4);
  Frame(kDown);
  OpenPanel();
  Key(1, 0);  // イ into (4, 0), the last column: the cursor stays
  EXPECT_EQ(Cell(4), Sjis("イ"));
  EXPECT_EQ(hobiCrossGetView().cx, 4);
  Frame(kCross);
  Frame(kR);  // down mode: the entries go downwards
  OpenPanel();
  Key(1, 3);  // チ
  EXPECT_EQ(Cell(4), Sjis("チ"));
  EXPECT_EQ(hobiCrossGetView().cy, 1);
}

TEST_F(CrosswordTest, TheAcrossBarHidesOnAOneLetterWord) {
  FieldStart();
  OpenWindow();
  const hobiCrossView v = hobiCrossGetView();
  EXPECT_EQ(v.barsShown, 1);
  EXPECT_EQ(Gxo2DGetSpriteW(v.acrossBar[1]), 3 * 16 - 16) << "the bar covers メガネ";
  EXPECT_EQ(std::string(v.acrossHint), Sjis("目にかけるもの"));
  Frame(kRight);
  Frame(kRight);
  Frame(kDown);  // (2, 1): コ alone across, ネコ down
  EXPECT_EQ(hobiCrossGetView().barsShown, 0);
  EXPECT_EQ(std::string(hobiCrossGetView().downHint), Sjis("ニャー"));
}

TEST_F(CrosswordTest, CompletingByTypingPlaysTheSoundOnceAndShowsTheBadge) {
  FieldStart();
  for (int32_t i = 0; i < 25; i++)
    if (!hobiCrossIsBlocked(i) && i != 22) hobiCrossReveal(i % 5, i / 5, HOBI_REVEAL_CELL);
  OpenWindow();
  ASSERT_EQ(kmhobiGetCrosswordStat(), HOBI_CROSS_ANSWERING);
  Frame(kUp);
  Frame(kRight);
  Frame(kRight);  // (2, 4)
  OpenPanel();
  const auto run = Capture([] {
    Key(1, 1);  // キ
    Frames(3);
  });
  EXPECT_EQ(std::count(run.sounds.begin(), run.sounds.end(), HOBI_CROSS_SE_COMPLETE), 1);
  EXPECT_EQ(kmhobiGetCrosswordStat(), HOBI_CROSS_COMPLETED);
  const int32_t badge = hobiCrossGetView().badgeSprite;
  ASSERT_GE(badge, 0);
  EXPECT_EQ(Gxo2DGetSpriteDisp(badge), 1);
  EXPECT_NE(kmvoraGetEventFlag(HOBI_FLAG_CROSS_COMP), 0);
  // cross closes it; opened again it goes straight to the completed view with the badge
  Frame(kCross);
  Frames(12);
  EXPECT_EQ(kmhobiGetCrosswordStat(), HOBI_CROSS_CLOSED);
  const auto again = Capture([] { OpenWindow(); });
  EXPECT_EQ(std::count(again.sounds.begin(), again.sounds.end(), HOBI_CROSS_SE_COMPLETE), 0);
  EXPECT_EQ(kmhobiGetCrosswordStat(), HOBI_CROSS_COMPLETED);
  EXPECT_EQ(Gxo2DGetSpriteDisp(hobiCrossGetView().badgeSprite), 1);
  EXPECT_FLOAT_EQ(Gxo2DGetSpriteAlpha(hobiCrossGetView().badgeSprite), 1.0f);
}

TEST_F(CrosswordTest, ThePieceViewRevealsAndClosesItselfOnCross) {
  FieldStart();
  kmhobiOpenCrossPiece(2, 0, HOBI_REVEAL_WORDS);
  kmhobiOpenCrossPiece(0, 4, HOBI_REVEAL_ALL);  // ignored while the view is open
  EXPECT_EQ(Cell(0), Sjis("メ"));
  EXPECT_EQ(Cell(20), Sjis("０"));
  EXPECT_EQ(std::string(hobiCrossGetView().acrossHint), Sjis("目にかけるもの"));
  EXPECT_EQ(std::string(hobiCrossGetView().downHint), Sjis("ニャー"));
  Frames(10);
  EXPECT_EQ(hobiCrossGetPieceState(), HOBI_PIECE_SHOWN);
  Frame(kCross);
  Frames(10);
  EXPECT_EQ(hobiCrossGetPieceState(), HOBI_PIECE_CLOSED);
  hobiCrossAnswer saved;
  kmhobiGetCrossAnswer(&saved);
  EXPECT_EQ(std::string(saved.entry[7], 2), Sjis("コ"));
  EXPECT_EQ(saved.mark[7], 1);
}

// The island map's crossword overlay holds a square for every blocked cell of a 12 x 12 puzzle.
TEST_F(CrosswordTest, TheMapOverlayHasASquareForEveryBlockedCell) {
  kmwemSetCrossMapID(3);
  kmwemSetStatueFlag(6);  // the crossword is open on the island
  FieldStart();
  Frame(QUJ_PAD_L);
  Frame();
  const hobiMapView v = hobiMapGetView();
  ASSERT_EQ(v.state, HOBI_MAP_MARKER);
  EXPECT_EQ(v.squareCount, 127);
}

// ---- The picture

// A mode change purges the textures nobody keeps and empties their sections; the next field start
// registers the crossword's picture again, so the cells never draw with a handle another picture took.
TEST_F(CrosswordTest, ThePictureIsRegisteredAgainAtEveryFieldStart) {
  StartWithPictures("other");  // the crossword's picture and another one
  FieldStart();
  const int32_t first = Gxo3DGetTextureID("cw_elmnt");
  ASSERT_GE(first, 0);
  EXPECT_EQ(Gxo2DGetSpriteTex(hobiCrossGetCellSprite(0)), first);
  // the mode change: the purge, the emptied section and the 2D layer's sprites given back
  Gxo3DReleaseUnusedTextures();
  GxoResetMemSection(GXO_MEM_SECTION, 9);
  GxoMemFrameEnd();
  Gxo2DExit();
  EXPECT_EQ(Gxo3DGetTextureID("cw_elmnt"), -1);
  const int32_t other =
      GxoEntry2DTexture("other", "disc0:/PSP_GAME/USRDIR/data/window/2d/other.gim", GXO_MEM_SECTION, 4);
  ASSERT_GE(other, 0);
  FieldStart();
  const int32_t again = Gxo3DGetTextureID("cw_elmnt");
  ASSERT_GE(again, 0);
  EXPECT_NE(again, other);
  EXPECT_EQ(Gxo2DGetSpriteTex(hobiCrossGetCellSprite(0)), again);
  Gxo3DTextureShutDown();
}

// The hint panes are frames of type 4 cut from the crossword's own picture (its cells at (0, 0),
// (16, 0), (0, 16) and (32, 0)); only the kana panel's frame, of type 3, comes from the shared window
// picture.
TEST_F(CrosswordTest, TheHintPanesAreCutFromTheCrosswordsPicture) {
  StartWithPictures("windows");
  hobiWinTexture[HOBI_TEX_WINDOWS] =
      GxoEntry2DTexture("windows", "disc0:/PSP_GAME/USRDIR/data/window/2d/windows.gim", GXO_MEM_SECTION, 2);
  FieldStart();
  const int32_t crossword = Gxo3DGetTextureID("cw_elmnt"), windows = hobiWinTexture[HOBI_TEX_WINDOWS];
  ASSERT_GE(crossword, 0);
  ASSERT_GE(windows, 0);
  ASSERT_NE(crossword, windows);
  const hobiCrossView v = hobiCrossGetView();
  for (const hobiFrame* pane : {v.downFrame, v.acrossFrame})
    for (int32_t id : pane->sprite) EXPECT_EQ(Gxo2DGetSpriteTex(id), crossword);
  for (int32_t id : v.kanaFrame->sprite) EXPECT_EQ(Gxo2DGetSpriteTex(id), windows);
  // the pane's centre piece is the field cell (32, 0)-(48, 16)
  GXO2DSPRITE centre{};
  Gxo2DCopyFromSprite(&centre, v.downFrame->sprite[8]);
  EXPECT_EQ(std::vector<float>({centre.u0, centre.v0, centre.u1, centre.v1}), std::vector<float>({32, 0, 48, 16}));
  hobiWinTexture[HOBI_TEX_WINDOWS] = -1;
  Gxo3DTextureShutDown();
}

}  // namespace
