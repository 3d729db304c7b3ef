// The window task's windows: frames, menu windows, the dialog, the message window and name plate, and
// the choice window; their layouts, states, sounds and pad handling, frame by frame.
#include <gtest/gtest.h>

#include <string>

#include "HobiTestUtil.h"
#include "common/Sjis.h"
#include "game/field/qujPad.h"
#include "game/hobi/hobi2D.h"
#include "game/hobi/hobiChoiceWin.h"
#include "game/hobi/hobiDialog.h"
#include "game/hobi/hobiMsgWin.h"
#include "game/kmGame.h"
#include "gxo/gxo2d/Gxo2D.h"

namespace {

using hobi_test::Capture;
using hobi_test::Glyphs;
using quj_test::Sjis;

// The base fixture brings the window task up. This one empties both glyph buffers on top of that,
// so glyph counts start from zero whatever an earlier test drew.
class WindowsTest : public hobi_test::WindowTaskTest {
 protected:
  void SetUp() override {
    WindowTaskTest::SetUp();
    GxoFontClearBuffer(0);
    GxoFontClearBuffer(1);
  }
  void TearDown() override {
    // Stops a message that a test left running, before the base fixture takes the window task
    // down.
    hobiMsgTextStop();
    WindowTaskTest::TearDown();
  }
  // One frame of the string and window tasks with these buttons pressed on port 0.
  static void Frame(uint32_t pressed = 0) {
    // Buffer 0 is emptied here, so after a call Glyphs(0) holds the glyphs of that one frame.
    // Buffer 1, where the message text goes, is left alone and keeps its glyphs from frame to
    // frame.
    GxoFontClearBuffer(0);
    qujPadState.pressed[0] = pressed;
    hobiStringUpdate();
    hobi2DUpdate();
    // The press lasts one frame. Left set, it would be read again by the next update or by a test
    // that calls a pad-reading function directly.
    qujPadState.pressed[0] = 0;
  }
};

// The hooks below are lambdas without captures, so they need a global to record their calls in.
std::string gHookCalls;

// Null hooks are skipped: the second module has no exit hook and the third no update hook, so the
// expected string has no Tb and no Uc.
TEST(WindowTask, ModulesStepInListOrderAndExitInReverse) {
  static constexpr hobiWinModule kModules[] = {
      {nullptr, [] { gHookCalls += "Ia "; }, [] { gHookCalls += "Ta "; }, [] { gHookCalls += "Ua "; }},
      {nullptr, [] { gHookCalls += "Ib "; }, nullptr, [] { gHookCalls += "Ub "; }},
      {nullptr, [] { gHookCalls += "Ic "; }, [] { gHookCalls += "Tc "; }, nullptr},
  };
  hobi2DSetModules(kModules, {});
  gHookCalls.clear();
  hobi2DInit();
  hobi2DUpdate();
  hobi2DTerm();
  EXPECT_EQ(gHookCalls, "Ia Ib Ic Ua Ub Tc Ta ");
  // This test replaced the module list, which is shared state, so the game is installed again
  // before other tests use the window task.
  kmInstallGame();
}

// The id of the shown or hidden sprite at (x, y) of that size (and sort key), or -1.
int32_t FindSprite(float x, float y, float w, float h, float prio = 0.5f) {
  // Gives the lowest matching id. A sort key of 0.5 means any key; the keys the tests ask for are
  // whole numbers. Positions and sizes are compared exactly, which works because the layouts land
  // on whole pixels.
  for (int32_t i = 0; i < kGxo2DSpriteMax; i++) {
    if (prio != 0.5f && Gxo2DGetSpritePrio(i) != prio) continue;
    if (Gxo2DGetSpriteX(i) == x && Gxo2DGetSpriteY(i) == y && Gxo2DGetSpriteW(i) == w && Gxo2DGetSpriteH(i) == h) {
      return i;
    }
  }
  return -1;
}

TEST_F(WindowsTest, FramesAreNineSlicesWithMirroredCorners) {
  // Empties the sprite pool first, so the count of 0 at the end of the test speaks for this
  // frame's nine pieces alone.
  Gxo2DExit();
  hobiFrame frame;
  // The order is width, height, x, y, depth: a frame of 40 by 30 at (100, 50). With 16-pixel
  // corners the right column starts at 100 + 40 - 16 = 124 and the bottom row at 50 + 30 - 16 =
  // 64. The middle is 40 - 32 = 8 wide and 30 - 32 = -2 high; the negative height is kept, not
  // clamped to 0.
  const hobiBox box = {40, 30, 100, 50, -7};
  const hobiColor colour = {1, 1, 1, 0.8f};
  hobiCreateFrame(&frame, 3, -1, &box, &colour);
  struct Want {
    float x, y, w, h, u0, v0, u1, v1;
  } want[9] = {
      {100, 50, 16, 16, 0, 80, 16, 96},      {124, 50, 16, 16, 16, 80, 0, 96},       // corners, top right mirrored
      {100, 64, 16, 16, 0, 96, 16, 80},      {124, 64, 16, 16, 16, 96, 0, 80},       // bottom corners
      {116, 50, 8, 16, 16, 80, 32, 96},      {116, 64, 8, 16, 16, 96, 32, 80},       // top and bottom edges
      {100, 66, 16, -2, 224, 112, 240, 128}, {124, 66, 16, -2, 240, 112, 224, 128},  // left and right edges
      {116, 66, 8, -2, 32, 80, 48, 96},                                              // centre
  };
  for (int k = 0; k < 9; k++) {
    SCOPED_TRACE(k);
    const int32_t id = frame.sprite[k];
    ASSERT_GE(id, 0);
    EXPECT_EQ(Gxo2DGetSpriteX(id), want[k].x);
    EXPECT_EQ(Gxo2DGetSpriteY(id), want[k].y);
    EXPECT_EQ(Gxo2DGetSpriteW(id), want[k].w);
    EXPECT_EQ(Gxo2DGetSpriteH(id), want[k].h);
    EXPECT_EQ(Gxo2DGetSpriteU0(id), want[k].u0);
    EXPECT_EQ(Gxo2DGetSpriteV0(id), want[k].v0);
    EXPECT_EQ(Gxo2DGetSpriteU1(id), want[k].u1);
    EXPECT_EQ(Gxo2DGetSpriteV1(id), want[k].v1);
    EXPECT_EQ(Gxo2DGetSpritePrio(id), -7.0f);
    // A created frame starts hidden.
    EXPECT_EQ(Gxo2DGetSpriteDisp(id), 0);
  }
  // Resizing and moving keep the pieces together.
  EXPECT_EQ(hobiSetFrameW(&frame, 100), 184.0f);
  hobiSetFrameH(&frame, 60);
  hobiSetFrameX(&frame, 10);
  hobiSetFrameY(&frame, 20);
  // The bottom right corner follows the new box: 10 + 100 - 16 = 94 and 20 + 60 - 16 = 64. The
  // centre is the box less two corners each way, 68 by 28. The 184 returned above is the same sum
  // at the old x, 100 + 100 - 16.
  EXPECT_EQ(Gxo2DGetSpriteX(frame.sprite[3]), 94.0f);  // bottom right
  EXPECT_EQ(Gxo2DGetSpriteY(frame.sprite[3]), 64.0f);
  EXPECT_EQ(Gxo2DGetSpriteW(frame.sprite[8]), 68.0f);
  EXPECT_EQ(Gxo2DGetSpriteH(frame.sprite[8]), 28.0f);
  hobiReleaseFrame(&frame);
  EXPECT_EQ(Gxo2DCountSprites(), 0);
}

// The height is 16 per row plus 16, so two rows give 48 and three give 64. In the second case the
// longest row, four bytes, sets the width: 4 * 8 + 16 = 48.
TEST_F(WindowsTest, MenuWindowsAreSizedFromTheirRows) {
  struct Case {
    const char* text;
    float w, h;
    std::vector<float> rowY;
  } cases[] = {
      {"a<n>b", 40, 48, {64, 80}},  // one-byte rows get a leading space
      {"ab<n>abcd<n>a", 48, 64, {64, 80, 96}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Unlike a hobiBox, this array starts with x, y and depth; the size comes from the text.
    const float box[4] = {32, 40, -20, 96};
    const int32_t slot = hobiCreateMenuWin(0, box, 0, c.text);
    ASSERT_GE(slot, 0);
    hobiOpenMenuWin(slot);
    const hobiFrame* f = hobiGetMenuWinFrame(slot);
    EXPECT_EQ(f->box.w, c.w);
    EXPECT_EQ(f->box.h, c.h);
    EXPECT_EQ(f->box.x, 32.0f);
    EXPECT_EQ(f->box.y, 40.0f);
    EXPECT_GE(FindSprite(48, 48, c.w - 32, 16), 0);  // the cursor bar's middle at y + 8
    Frame();
    std::vector<float> ys;
    // Collects the y of each row by dropping repeats of the previous value, which relies on glyphs
    // arriving row by row. A glyph's y is 16 below the top of its row: the cursor bar is at 48 and
    // the first row reads 64. The text's depth is the window's plus 3, -20 to -17.
    for (const auto& g : Glyphs(0)) {
      if (ys.empty() || ys.back() != g.y) ys.push_back(g.y);
      EXPECT_EQ(g.depth, -17.0f);
    }
    EXPECT_EQ(ys, c.rowY);
    EXPECT_EQ(Glyphs(0)[0].x, 40.0f);
    hobiCloseMenuWin(slot);
    // The close takes effect in the next frame, after which the slot reads 0.
    Frame();
    EXPECT_EQ(hobiGetMenuWinStat(slot), 0);
  }
}

TEST_F(WindowsTest, MenuTextsBeyondTheRecordAreCut) {
  std::string text;
  // Fourteen rows of 60 bytes exceed both limits. Twelve rows of 47 bytes remain, so the window is
  // sized from the cut text and 12 * 47 = 564 glyphs are drawn.
  for (int row = 0; row < 14; row++) text += (row ? "<n>" : "") + std::string(60, 'a' + row);
  const float box[4] = {0, 0, -20, 96};
  const int32_t slot = hobiCreateMenuWin(0, box, 0, text.c_str());
  ASSERT_GE(slot, 0);
  hobiOpenMenuWin(slot);
  EXPECT_EQ(hobiGetMenuWinRows(slot), 12);
  EXPECT_EQ(hobiGetMenuWinFrame(slot)->box.w, 47 * 8 + 16.0f);
  Frame();
  EXPECT_EQ(Glyphs(0).size(), 12u * 47);
}

TEST_F(WindowsTest, TheTwentyFirstMenuWindowIsRefusedAndMinusOneIsNoSlot) {
  const float box[4] = {0, 0, -20, 96};
  // A created but unopened window leaves its slot free.
  EXPECT_EQ(hobiCreateMenuWin(0, box, 0, "abc"), 0);
  EXPECT_EQ(hobiCreateMenuWin(0, box, 0, "abc"), 0);
  Gxo2DExit();
  for (int i = 0; i < 20; i++) {
    const int32_t slot = hobiCreateMenuWin(0, box, 0, "abc");
    ASSERT_EQ(slot, i);
    // Opening is what takes the slot. Without it each create would hand out slot 0 again, as the
    // two creates above do.
    hobiOpenMenuWin(slot);
  }
  int32_t slot = 0;
  auto run = Capture([&] { slot = hobiCreateMenuWin(0, box, 0, "abc"); });
  EXPECT_EQ(slot, -1);
  EXPECT_EQ(hobiGetLastMenuWin(), -1);
  EXPECT_NE(run.log.find("menuwin_buf is already full"), std::string::npos);
  // Every operation refuses the -1 of a failed create.
  hobiOpenMenuWin(-1);
  hobiSetMenuWinCursor(-1, 2);
  hobiResizeMenuWin(-1, 100, 100);
  hobiMoveMenuWin(-1, 10, 10);
  hobiSetMenuWinText(-1, "x");
  hobiCloseMenuWin(-1);
  EXPECT_EQ(hobiGetMenuWinStat(-1), 0);
  EXPECT_EQ(hobiGetMenuWinCursor(-1), 0);
  EXPECT_EQ(hobiGetMenuWinFrame(-1), nullptr);
  // The last real slot is still open, so neither the refused create nor the calls with -1 reached
  // it.
  EXPECT_EQ(hobiGetMenuWinStat(19), 1);
}

TEST_F(WindowsTest, MenuCursorWrapsAndTheListCursorStops) {
  const float box[4] = {32, 40, -20, 96};
  const int32_t slot = hobiCreateMenuWin(0, box, 0, "aaa<n>bbb<n>ccc");
  hobiOpenMenuWin(slot);
  Frame(QUJ_PAD_UP);
  EXPECT_EQ(hobiGetMenuWinCursor(slot), 2);
  // Row 2 puts the bar 2 * 16 = 32 below its first position.
  EXPECT_GE(FindSprite(48, 48 + 32, 8 * 3 + 16 - 32, 16), 0);
  Frame(QUJ_PAD_DOWN);
  EXPECT_EQ(hobiGetMenuWinCursor(slot), 0);
  // A row past the end is clamped to the last one, here 9 to 2; wrapping applies to the pad alone.
  hobiSetMenuWinCursor(slot, 9);
  EXPECT_EQ(hobiGetMenuWinCursor(slot), 2);
  // With input off, Down has to leave the cursor on row 2; if it were read, the cursor would wrap
  // to 0.
  hobiSetMenuWinInputOff(slot, 1);
  Frame(QUJ_PAD_DOWN);
  EXPECT_EQ(hobiGetMenuWinCursor(slot), 2);

  hobiGWinC list;
  const hobiBox listBox = {200, 100, 10, 10, -10};
  hobiCreateGWinC(&list, 0, -1, &listBox);
  const float cursorBox[5] = {20, 30, -8, 100, 1};
  hobiAddGWinC_Cursor(&list, 3, cursorBox, -1);
  // The list cursor is moved by a direct call, not through Frame, so the test sets and clears the
  // pad itself. The call returns 0 for Up on the top row and 1 when nothing is pressed.
  qujPadState.pressed[0] = QUJ_PAD_UP;
  EXPECT_EQ(hobiMoveGWinC_Cursor(&list), 0);
  EXPECT_EQ(hobiGetGWinC_Cursor(&list), 0);
  qujPadState.pressed[0] = 0;
  EXPECT_EQ(hobiMoveGWinC_Cursor(&list), 1);
  hobiReleaseGWinC(&list);
}

// ---- Dialog

TEST_F(WindowsTest, DialogLayouts) {
  const std::string fifty(50, 'a');
  const std::string hang = std::string(40, 'b') + Sjis("。") + "cd";
  // The expected boxes are centred on a 480 by 272 screen: 288 wide gives x = 96 and 88 high gives
  // y = 92. Lines are centred on 240 at 8 pixels a byte, so "abcde" starts at 240 - 20 = 220. The
  // hanging mark is left out of that sum: its line starts at 80, as a line of 40 bytes does.
  // buttonY is y + h - 24, and it is filled in for kind 2 as well, which has no button.
  struct Case {
    const char* name;
    std::string text;
    int kind;
    float w, h, x, y;
    int lines;
    float lineX0, lineY, buttonY;
  } cases[] = {
      {"five bytes", "abcde", 0, 288, 88, 96, 92, 1, 220, 132, 156},
      {"four lines", "a<n>b<n>c<n>d", 0, 288, 136, 96, 68, 4, 236, 100, 180},
      {"fifty bytes", fifty, 0, 352, 88, 64, 92, 2, 80, 124, 156},
      {"hanging mark", hang, 1, 352, 88, 64, 92, 2, 80, 124, 156},
      {"no button, one line", "abc", 2, 288, 64, 96, 104, 1, 228, 144, 144},
      {"no button, two lines", "abc<n>d", 2, 288, 72, 96, 100, 2, 228, 132, 148},
      {"no button, three lines", "a<n>b<n>c", 2, 288, 96, 96, 88, 3, 236, 120, 160},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hobiOpenDialog(c.text.c_str(), c.kind, 0);
    hobiDialogLayout l;
    hobiGetDialogLayout(&l);
    EXPECT_EQ(l.w, c.w);
    EXPECT_EQ(l.h, c.h);
    EXPECT_EQ(l.x, c.x);
    EXPECT_EQ(l.y, c.y);
    EXPECT_EQ(l.lines, c.lines);
    EXPECT_EQ(l.lineX[0], c.lineX0);
    EXPECT_EQ(l.lineY, c.lineY);
    EXPECT_EQ(l.buttonY, c.buttonY);
    if (c.kind == 0) {
      EXPECT_GE(FindSprite(208, c.buttonY, 64, 16), 0);
    }
    // Restarting the task and emptying the sprites drops the open dialog at once, without stepping
    // through its closing frames, so the next case starts from nothing.
    hobi2DTerm();
    Gxo2DExit();
    hobi2DInit();
  }
  hobiOpenDialog(hang.c_str(), 0, 0);
  hobiDialogLayout l;
  hobiGetDialogLayout(&l);
  EXPECT_EQ(std::string(l.line[0]), hang.substr(0, 42));
  EXPECT_EQ(std::string(l.line[1]), "cd");
}

TEST_F(WindowsTest, DialogKeepsSevenLinesAndShowsNullAsText) {
  auto run = Capture([] { hobiOpenDialog("1<n>2<n>3<n>4<n>5<n>6<n>7<n>8<n>9", 2, 0); });
  EXPECT_NE(run.log.find("Warning! Dialog - line overed the limit!"), std::string::npos);
  hobiDialogLayout l;
  hobiGetDialogLayout(&l);
  EXPECT_EQ(l.lines, 7);
  EXPECT_STREQ(l.line[6], "7");
  hobi2DTerm();
  Gxo2DExit();
  hobi2DInit();
  run = Capture([] { hobiOpenDialog(nullptr, 0, 0); });
  EXPECT_NE(run.log.find("str is NULL"), std::string::npos);
  hobiGetDialogLayout(&l);
  EXPECT_STREQ(l.line[0], "NULL");
}

// States after each frame and the sounds of each frame.
struct Trace {
  std::vector<int> states;
  std::vector<std::vector<int>> sounds;
};

TEST_F(WindowsTest, DialogStatesAndSounds) {
  // The callback runs just before frame i and outside Capture, so sounds[i] holds what the frame
  // itself played. states[i] is read after that frame.
  auto runFrames = [](const std::vector<uint32_t>& pads, const std::function<void(int)>& before = nullptr) {
    Trace t;
    for (size_t i = 0; i < pads.size(); i++) {
      if (before) before(int(i));
      t.sounds.push_back(Capture([&] { Frame(pads[i]); }).sounds);
      t.states.push_back(hobiGetDialogStat());
    }
    return t;
  };
  // Kind 1 closed by the player with circle.
  kmhobiOpenDialog2("abc");
  EXPECT_EQ(hobiGetDialogStat(), 1);
  Trace t = runFrames({0, QUJ_PAD_CIRCLE, 0, 0, 0, 0});
  // The first frame brings the dialog to 2 with sound 6. Circle moves it to 3 with sound 0 in the
  // same frame; it stays there for three frames, reads 4 for one and then 0.
  EXPECT_EQ(t.states, (std::vector<int>{2, 3, 3, 3, 4, 0}));
  EXPECT_EQ(t.sounds, (std::vector<std::vector<int>>{{6}, {0}, {}, {}, {6}, {}}));

  // Held: the pad is ignored, a close call ends it.
  kmhobiOpenDialog2Hold("abc");
  t = runFrames({0, QUJ_PAD_CIRCLE, 0, 0, 0, 0, 0}, [](int i) {
    if (i == 2) kmhobiCloseDialog2();
  });
  EXPECT_EQ(t.states, (std::vector<int>{2, 2, 3, 3, 3, 4, 0}));
  EXPECT_EQ(t.sounds, (std::vector<std::vector<int>>{{6}, {}, {0}, {}, {}, {6}, {}}));

  // Quiet: no sound on closing.
  kmhobiOpenDialog1Hold("abc");
  t = runFrames({0, 0, 0, 0, 0, 0}, [](int i) {
    if (i == 1) hobiCloseDialogQuiet();
  });
  // The states run as in a normal close. The quiet call silences both the sound at the start of
  // closing and the 6 heard when the state reaches 4.
  EXPECT_EQ(t.states, (std::vector<int>{2, 3, 3, 3, 4, 0}));
  EXPECT_EQ(t.sounds, (std::vector<std::vector<int>>{{6}, {}, {}, {}, {}, {}}));

  // Kind 0 closes with cross (sound 2), not circle; an open while it reads 4 does nothing.
  kmhobiOpenDialog1("abc");
  t = runFrames({0, QUJ_PAD_CIRCLE, QUJ_PAD_CROSS, 0, 0, 0});
  EXPECT_EQ(t.states, (std::vector<int>{2, 2, 3, 3, 3, 4}));
  EXPECT_EQ(t.sounds[2], std::vector<int>{2});
  // The trace above stopped on 4. Had this open been taken, the following frames would show 1 or 2
  // instead of 0.
  kmhobiOpenDialog3("next");
  Frame();
  EXPECT_EQ(hobiGetDialogStat(), 0);
  Frame();
  EXPECT_EQ(hobiGetDialogStat(), 0);
}

TEST_F(WindowsTest, DialogYesNoCursorAndText) {
  kmhobiOpenDialog2("%s%n%x");
  Frame();
  Frame(QUJ_PAD_RIGHT);
  EXPECT_EQ(kmhobiGetDialog2Select(), 1);
  // The left button. Its v0 tells which cell it shows: 16 is the selected look and 32 the
  // unselected one.
  const int32_t left = FindSprite(176, 156, 48, 16);
  ASSERT_GE(left, 0);
  EXPECT_EQ(Gxo2DGetSpriteV0(left), 32.0f);  // the cells swap while the cursor is on no
  EXPECT_EQ(Gxo2DGetSpriteDisp(left), 1);
  Frame(QUJ_PAD_LEFT);
  EXPECT_EQ(kmhobiGetDialog2Select(), 0);
  EXPECT_EQ(Gxo2DGetSpriteV0(left), 16.0f);
  // The argument is not the index the getter returns: with the cursor on 0, passing 0 reads back
  // as 1.
  kmhobiSetDialog2Select(0);
  EXPECT_EQ(kmhobiGetDialog2Select(), 1);
  // The text is shown as its characters: six glyphs, then the two labels.
  auto g = Glyphs(0);
  ASSERT_EQ(g.size(), 6u + 2 + 3);
  // Six bytes are 48 pixels wide, so the line starts 24 left of the middle. The first label's two
  // 16-pixel glyphs are centred in the 48-pixel button at 176, giving 184, and their y is the
  // button's 156 plus 16.
  EXPECT_EQ(g[0].x, 240.0f - 24);
  EXPECT_EQ(g[0].depth, -3.0f);
  EXPECT_EQ(g[6].x, 184.0f);
  EXPECT_EQ(g[6].y, 172.0f);
}

TEST_F(WindowsTest, AModeChangeEndsAnOpenDialog) {
  kmhobiOpenDialog1("abc");
  Frame();
  hobi2DTerm();
  Gxo2DExit();
  hobi2DInit();
  EXPECT_EQ(hobiGetDialogStat(), 0);
  // A fresh open has to be accepted, which shows that the ended dialog left no state to block it.
  kmhobiOpenDialog1("abc");
  EXPECT_EQ(hobiGetDialogStat(), 1);
}

// ---- Message window and name plate

TEST_F(WindowsTest, MessageWindowWaitsAtThePageMarkForCircleOrCross) {
  kmhobiOpenMsgWin("ab<p>cd");
  EXPECT_EQ(kmhobiGetMsgWinStat(), MSGWIN_OPENING);
  Frame();
  EXPECT_EQ(kmhobiGetMsgWinStat(), MSGWIN_OPENING);
  Frame();
  EXPECT_EQ(kmhobiGetMsgWinStat(), MSGWIN_OPENCOMP);
  // The mark's sprite exists before the mark is shown, so its id is looked up once and its cell
  // and display flag are watched from here on. The sort key narrows the search to the mark's
  // layer.
  const int32_t mark = FindSprite(432, 248, 16, 16, -19);
  ASSERT_GE(mark, 0);
  // The frame limit turns a mark that does not appear into a failed check instead of an endless
  // loop.
  int frames = 0;
  while (!kmhobiGetMsgWinBlinkMark() && frames++ < 10) Frame();
  ASSERT_EQ(kmhobiGetMsgWinBlinkMark(), 1);
  // The mark cycles through its three cells, two frames each.
  std::vector<float> cells;
  // The cell is read before each step, so the first value belongs to the frame in which the mark
  // came on. Seven reads cover the six-frame cycle and its return to the first cell.
  for (int i = 0; i < 7; i++) {
    cells.push_back(Gxo2DGetSpriteV0(mark));
    Frame();
  }
  EXPECT_EQ(cells, (std::vector<float>{16, 16, 32, 32, 48, 48, 16}));
  EXPECT_EQ(Gxo2DGetSpriteDisp(mark), 1);
  // Other buttons do not turn the page; circle does, once, with sound 0.
  Frame(QUJ_PAD_SQUARE);
  EXPECT_EQ(hobiMsgTextIsPageWait(), 1);
  auto run = Capture([] { Frame(QUJ_PAD_CIRCLE); });
  EXPECT_EQ(run.sounds, std::vector<int>{0});
  EXPECT_EQ(kmhobiGetMsgWinBlinkMark(), 0);
  EXPECT_EQ(Gxo2DGetSpriteDisp(mark), 0);
  for (int i = 0; i < 10 && !kmhobiGetMsgEnd(); i++) Frame();
  EXPECT_EQ(kmhobiGetMsgEnd(), 1);
  EXPECT_EQ(kmhobiGetMsgWinBlinkMark(), 0);  // no mark at the end without the end-mark flag
  kmhobiSetMsgWinEndMark(1);
  Frame();
  EXPECT_EQ(kmhobiGetMsgWinBlinkMark(), 1);
}

TEST_F(WindowsTest, MessageWindowClosedWhileOpening) {
  kmhobiOpenMsgWin("abc");
  Frame();
  kmhobiCloseMsgWin();
  // Closing during the opening jumps the state to open at once, with no frame in between. The next
  // frame reads closing and the one after it none.
  EXPECT_EQ(kmhobiGetMsgWinStat(), MSGWIN_OPENCOMP);
  Frame();
  EXPECT_EQ(kmhobiGetMsgWinStat(), MSGWIN_CLOSING);
  Frame();
  EXPECT_EQ(kmhobiGetMsgWinStat(), MSGWIN_NONE);
  Frame();
  EXPECT_EQ(kmhobiGetMsgWinStat(), MSGWIN_NONE);
  // With no window open, the close returns 0 and changes nothing.
  EXPECT_EQ(kmhobiCloseMsgWin(), 0);
  EXPECT_EQ(kmhobiGetMsgWinStat(), MSGWIN_NONE);
}

// The string layer started again (a new mode) holds no message, so none has ended: a wait for the end of
// the next message does not pass before that message is even shown.
TEST_F(WindowsTest, AMessageThatEndedIsForgottenWhenTheStringLayerStartsAgain) {
  kmhobiOpenMsgWin("a");
  for (int i = 0; i < 10 && !kmhobiGetMsgEnd(); i++) Frame();
  // The message must really have ended here, or the 0 expected after the restart would prove
  // nothing.
  ASSERT_EQ(kmhobiGetMsgEnd(), 1);
  hobiStringInit();
  EXPECT_EQ(kmhobiGetMsgEnd(), 0);
}

TEST_F(WindowsTest, MessageWindowTextIsNeverAFormat) {
  kmhobiOpenMsgWin("%s%n%x");
  for (int i = 0; i < 10 && !kmhobiGetMsgEnd(); i++) Frame();
  // Message text goes to buffer 1, which Frame does not clear, so these are the glyphs of all the
  // frames above: one for each of the six characters. Formatting the string would have consumed
  // the % sequences.
  auto g = Glyphs(1);
  ASSERT_EQ(g.size(), 6u);
  EXPECT_EQ(g[0].x, 48.0f);
  EXPECT_EQ(g[0].y, 232.0f);
}

TEST_F(WindowsTest, NamePlateWidthFollowsItsText) {
  kmhobiOpenNamePlate(Sjis("あいう").c_str());
  EXPECT_EQ(kmhobiGetNamePlateStat(), 1);
  // The width is 8 per byte plus 32: three two-byte characters give 6 * 8 + 32 = 80 and five give
  // 112.
  EXPECT_EQ(hobiGetNamePlateWidth(), 80.0f);
  Frame();
  EXPECT_EQ(kmhobiGetNamePlateStat(), 2);
  auto g = Glyphs(0);
  ASSERT_EQ(g.size(), 3u);
  EXPECT_EQ(g[0].x, 48.0f);
  EXPECT_EQ(g[0].y, 200.0f);
  EXPECT_EQ(g[0].depth, -19.0f);
  kmhobiSetNamePlateText(Sjis("あいうえお").c_str());
  // New text waits for the next frame, so the old width still stands here.
  EXPECT_EQ(hobiGetNamePlateWidth(), 80.0f);
  Frame();
  EXPECT_EQ(hobiGetNamePlateWidth(), 112.0f);
  kmhobiSetNamePlateText(std::string(60, 'n').c_str());  // cut at 48 bytes
  Frame();
  EXPECT_EQ(hobiGetNamePlateWidth(), 48 * 8 + 32.0f);
  const int before = Gxo2DCountSprites();
  kmhobiCloseNamePlate();
  Frame();
  EXPECT_EQ(kmhobiGetNamePlateStat(), 0);
  // The plate's frame gives back its nine pieces.
  EXPECT_EQ(Gxo2DCountSprites(), before - 9);
}

// ---- Choice window

TEST_F(WindowsTest, ChoiceWindowsSitAtTheLowerRight) {
  // The first three windows share a right edge of 448 and a bottom edge of 208, for example 384 +
  // 64 and 160 + 48, and grow up and to the left. The browser menu is centred across the screen
  // instead: (480 - 128) / 2 = 176.
  struct Case {
    const char* name;
    std::function<void()> open;
    float x, y, w, h;
  } cases[] = {
      {"yes/no", [] { kmhobiOpenSelect2(); }, 384, 160, 64, 48},
      {"three-way", [] { kmhobiOpenSelect3(); }, 320, 144, 128, 64},
      {"verb", [] { kmhobiOpenSelectVerb(3); }, 384, 160, 64, 48},
      {"browser menu", [] { kmhobiOpenBrowserMenu(); }, 176, 104, 128, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.open();
    ASSERT_EQ(kmhobiIsChoiceWinOpen(), 1);
    const hobiFrame* f = hobiGetMenuWinFrame(hobiGetChoiceMenuWin());
    EXPECT_EQ(f->box.x, c.x);
    EXPECT_EQ(f->box.y, c.y);
    EXPECT_EQ(f->box.w, c.w);
    EXPECT_EQ(f->box.h, c.h);
    EXPECT_EQ(f->box.depth, -20.0f);
    kmhobiCloseChoiceWin();
    EXPECT_EQ(kmhobiIsChoiceWinOpen(), 0);
    // The choice window reads closed at once, but the menu window under it needs a frame to go
    // before the next case opens one.
    Frame();
  }
  kmhobiOpenSelectVerb(11);  // not in the verb table: nothing opens
  EXPECT_EQ(kmhobiIsChoiceWinOpen(), 0);
}

TEST_F(WindowsTest, ChoiceWindowOpenTwiceKeepsTheFirstAndAutoClosesItself) {
  kmhobiOpenSelect2();
  Frame(QUJ_PAD_DOWN);
  EXPECT_EQ(kmhobiGetSelect2Cursor(), 1);
  kmhobiOpenSelect3();
  // Still the two rows of the first window, not the three of the refused one.
  EXPECT_EQ(hobiGetMenuWinRows(hobiGetChoiceMenuWin()), 2);
  EXPECT_EQ(kmhobiGetSelect2Cursor(), 1);
  Frame(QUJ_PAD_CIRCLE);  // without self close the owner closes it
  EXPECT_EQ(kmhobiIsSelect2Open(), 1);
  kmhobiCloseSelect2();
  Frame();

  for (uint32_t button : {QUJ_PAD_CIRCLE, QUJ_PAD_CROSS}) {
    kmhobiOpenSelect2Auto();
    Frame();
    auto run = Capture([&] { Frame(button); });
    EXPECT_EQ(run.sounds, std::vector<int>{button == QUJ_PAD_CIRCLE ? 0 : 2});
    // The choice window closes in the frame of the press; its menu window reads 0 one frame later.
    EXPECT_EQ(kmhobiIsSelect2Open(), 0);
    Frame();
    EXPECT_EQ(hobiGetMenuWinStat(hobiGetChoiceMenuWin()), 0);
  }
}

TEST_F(WindowsTest, ChoiceStringsAreCutAndReTextKeepsTheCursorInside) {
  const std::string thirty(30, 'x');
  auto run = Capture([&] { kmhobiOpenSelect2Str(thirty.c_str(), "no"); });
  EXPECT_NE(run.log.find("Warning!! - str1 is over size!"), std::string::npos);
  // A string is cut at 24 bytes, and the window is sized from what is left: 24 * 8 + 16 = 208.
  EXPECT_EQ(hobiGetMenuWinFrame(hobiGetChoiceMenuWin())->box.w, 24 * 8 + 16.0f);
  kmhobiSetSelect2Cursor(5);
  EXPECT_EQ(kmhobiGetSelect2Cursor(), 1);
  kmhobiCloseSelect2();
  Frame();

  kmhobiOpenChoiceWin("aaa<n>bbb<n>ccc");
  kmhobiSetChoiceCursor(2);
  // The new text is taken up in the next frame. Row 2 no longer exists among two rows, so the
  // cursor is pulled back to the last one, 1.
  hobiSetChoiceWinText("dddd<n>eeee");
  Frame();
  EXPECT_EQ(kmhobiGetChoiceCursor(), 1);
  EXPECT_EQ(hobiGetMenuWinRows(hobiGetChoiceMenuWin()), 2);
  EXPECT_EQ(hobiGetMenuWinFrame(hobiGetChoiceMenuWin())->box.w, 48.0f);
  Frame();
  auto g = Glyphs(0);
  EXPECT_EQ(g.size(), 8u);
  kmhobiResetChoiceWin("f<n>g<n>h");
  Frame();
  const hobiFrame* f = hobiGetMenuWinFrame(hobiGetChoiceMenuWin());
  // The reset window is placed again from its new size, 8 + 16 = 24 wide and 3 * 16 + 16 = 64
  // high, so that its lower right corner stays at (448, 208).
  EXPECT_EQ(f->box.x, 448.0f - 24);
  EXPECT_EQ(f->box.y, 208.0f - 64);
}

}  // namespace
