// The ruled panel frame: where its pieces and lines lie for 0 and 8 rows, the open zoom's steps out of
// the screen centre, the close zoom and the sounds of both.
#include <gtest/gtest.h>

#include "HobiTestUtil.h"
#include "game/menu/hobiFTDFrame.h"
#include "gxo/gxo2d/Gxo2D.h"

namespace {

using hobi_test::Capture;

// SetUp only empties the 2D layer, so each test creates its own frame. TearDown releases the frame
// while the layer is still up, because its sprite ids mean nothing after Gxo2DExit. The first test
// has already released frame_ by then, so the release must accept a record that was released
// before.
class FTDFrame : public ::testing::Test {
 protected:
  void SetUp() override { Gxo2DExit(); }
  void TearDown() override {
    hobiReleaseFTDFrame(&frame_);
    Gxo2DExit();
  }
  hobiFTDFrame frame_{};
};

struct Rect {
  float x, y, w, h, v0, v1;
};

Rect At(int32_t s) {
  return {Gxo2DGetSpriteX(s), Gxo2DGetSpriteY(s),  Gxo2DGetSpriteW(s),
          Gxo2DGetSpriteH(s), Gxo2DGetSpriteV0(s), Gxo2DGetSpriteV1(s)};
}

// Height is 64 + 24 per row and there are 6 + 2 pieces per row, so 8 rows give 256 and 22.
TEST_F(FTDFrame, ZeroAndEightRowsLayTheirBandsAndLines) {
  struct Case {
    int32_t rows;
    float height;
    int32_t pieces;
  } cases[] = {{0, 64, 6}, {8, 256, 22}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    hobiCreateFTDFrame(&frame_, c.rows, 56, 8, -7);
    EXPECT_FLOAT_EQ(frame_.width, 368);
    EXPECT_FLOAT_EQ(frame_.height, c.height);
    EXPECT_EQ(frame_.pieceCount, c.pieces);
    const float n = float(c.rows);
    // order in the record: y, height, v of the left half, v of the right half
    struct Band {
      float y, h, vl, vr;
    } bands[] = {{8, 32, 0, 32}, {8 + 24 * n + 32, 8, 160, 168}, {8 + 24 * n + 40, 24, 112, 136}};
    // Each band is two pieces, left at 2 * b and right at 2 * b + 1. Bands 0 to 2 are the top, the
    // strip under the rows and the bottom; the row bands follow. With 8 rows the rows run from y
    // 40 to 232, the strip from 232 to 240 and the bottom to 264, which is 8 + 256, so nothing
    // overlaps or gaps.
    for (int32_t b = 0; b < 3 + c.rows; b++) {
      const Band band = b < 3 ? bands[b] : Band{8 + 32 + 24 * float(b - 3), 24, 64, 88};
      for (int32_t half = 0; half < 2; half++) {
        const int32_t s = frame_.pieces[2 * b + half];
        ASSERT_GE(s, 0);
        const Rect r = At(s);
        EXPECT_FLOAT_EQ(r.x, half ? 240 : 56) << b;
        EXPECT_FLOAT_EQ(r.y, band.y) << b;
        EXPECT_FLOAT_EQ(r.w, 184) << b;
        EXPECT_FLOAT_EQ(r.h, band.h) << b;
        EXPECT_FLOAT_EQ(r.v0, half ? band.vr : band.vl) << b;
        EXPECT_FLOAT_EQ(r.v1, (half ? band.vr : band.vl) + band.h) << b;
        EXPECT_FLOAT_EQ(Gxo2DGetSpritePrio(s), -7);
        EXPECT_EQ(Gxo2DGetSpriteDisp(s), 0) << "built hidden";
      }
    }
    // A line is inset 12 pixels on both sides (368 - 24 = 344) and fills the lower 16 pixels of
    // its 24 pixel row: row 0 starts at 40, its line at 48.
    for (int32_t i = 0; i < c.rows; i++) {
      const Rect r = At(frame_.lines[i]);
      EXPECT_FLOAT_EQ(r.x, 68);
      EXPECT_FLOAT_EQ(r.y, 48 + 24 * float(i));
      EXPECT_FLOAT_EQ(r.w, 344);
      EXPECT_FLOAT_EQ(r.h, 16);
      EXPECT_FLOAT_EQ(Gxo2DGetSpritePrio(frame_.lines[i]), -6);
    }
    for (int32_t i = c.rows; i < kHobiFTDMaxRows; i++) EXPECT_EQ(frame_.lines[i], -1);
    // The next case builds into the same record, so the sprites go back first.
    hobiReleaseFTDFrame(&frame_);
    EXPECT_EQ(Gxo2DCountSprites(), 0);
  }
}

TEST_F(FTDFrame, RowsBeyondTheRecordAreCut) {
  hobiCreateFTDFrame(&frame_, 12, 56, 8, -7);
  EXPECT_EQ(frame_.rows, 8);
  EXPECT_EQ(frame_.pieceCount, 22);
  hobiReleaseFTDFrame(&frame_);
  hobiCreateFTDFrame(&frame_, -3, 56, 8, -7);
  EXPECT_EQ(frame_.rows, 0);
  EXPECT_EQ(frame_.pieceCount, 6);
}

TEST_F(FTDFrame, TheOpenZoomGrowsOutOfTheCentreInTenSteps) {
  hobiCreateFTDFrame(&frame_, 2, 56, 80, -6);
  // The zoom scales the stored resting places, so they are stored after the create and before the
  // first step.
  hobiStoreFTDFrameRect(&frame_);
  const int32_t left = frame_.pieces[0], right = frame_.pieces[1], line = frame_.lines[0];
  Rect first{}, last{};
  const auto run = Capture([&] {
    // Calls 0 to 9 are the ten steps and return 0; call 10 finds the zoom finished and returns 1.
    for (int32_t call = 0; call < 11; call++) {
      EXPECT_EQ(hobiAnimFTDFrame(&frame_, 0), call == 10 ? 1 : 0) << call;
      if (call == 0) first = At(left);
      if (call == 9) last = At(left);
    }
  });
  EXPECT_EQ(run.sounds, std::vector<int>{3});
  EXPECT_FLOAT_EQ(first.x, 237.125f);  // 240 - 184 / 64
  EXPECT_FLOAT_EQ(first.w, 184.0f / 64);
  EXPECT_FLOAT_EQ(first.y, 136 - (136 - 80) / 64.0f);
  EXPECT_FLOAT_EQ(last.x, 56);
  EXPECT_FLOAT_EQ(last.w, 184);
  EXPECT_FLOAT_EQ(At(right).x, 240);
  EXPECT_FLOAT_EQ(At(line).x, 68);
  EXPECT_EQ(Gxo2DGetSpriteDisp(left), 1);
  EXPECT_EQ(Gxo2DGetSpriteDisp(line), 1);
  // the eleventh call changed nothing
  EXPECT_EQ(hobiAnimFTDFrame(&frame_, 0), 1);
  EXPECT_FLOAT_EQ(At(left).x, 56);
}

TEST_F(FTDFrame, APieceRightOfTheCentreStartsJustRightOfIt) {
  hobiCreateFTDFrame(&frame_, 0, 100, 8, -7);
  hobiStoreFTDFrameRect(&frame_);
  hobiAnimFTDFrame(&frame_, 0);
  // The right half rests at 100 + 184 = 284, 44 right of the centre, and the first step keeps 1/64
  // of that distance.
  EXPECT_FLOAT_EQ(At(frame_.pieces[1]).x, 240 + 44 / 64.0f);  // stored at 284
}

TEST_F(FTDFrame, TheCloseZoomShrinksInEightStepsWithItsSound) {
  hobiCreateFTDFrame(&frame_, 5, 56, 8, -7);
  hobiStoreFTDFrameRect(&frame_);
  while (hobiAnimFTDFrame(&frame_, 0) == 0) {
  }
  // The open zoom left the step counter at its end; the close counts from 0 again.
  frame_.animStep = 0;
  const int32_t piece = frame_.pieces[0];
  const auto run = Capture([&] {
    for (int32_t call = 0; call < 9; call++) EXPECT_EQ(hobiAnimFTDFrame(&frame_, 1), call == 8 ? 1 : 0) << call;
  });
  EXPECT_EQ(run.sounds, std::vector<int>{4});
  EXPECT_FLOAT_EQ(Gxo2DGetSpriteW(piece), 184.0f / 64) << "left as the last step made it";
  EXPECT_EQ(Gxo2DGetSpriteDisp(piece), 1) << "a close hides nothing";
  hobiHideFTDFrame(&frame_);
  EXPECT_EQ(Gxo2DGetSpriteDisp(piece), 0);
  EXPECT_EQ(Gxo2DGetSpriteDisp(frame_.lines[4]), 0);
}

}  // namespace
