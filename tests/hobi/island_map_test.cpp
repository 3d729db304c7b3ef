// The island map window: the development stage from the statues, opening with L at the stage's
// pictures, the marker stepping over open areas only, the net map's grid, the player's dot and the
// crossword overlay's places, and the close request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CrosswordFixture.h"
#include "game/field/qujMap.h"
#include "game/menu/hobiIslandMapWin.h"
#include "gxo/gxo2d/Gxo2D.h"

namespace {

using hobi_test::Capture;
using hobi_test::CrosswordFixture;

constexpr uint32_t kUp = QUJ_PAD_UP, kDown = QUJ_PAD_DOWN, kLeft = QUJ_PAD_LEFT, kRight = QUJ_PAD_RIGHT;
constexpr uint32_t kL = QUJ_PAD_L, kCross = QUJ_PAD_CROSS;

// Drives the map window through whole field frames with pad input, and reads the outcome from
// hobiMapGetView rather than from sprites.
class IslandMapTest : public CrosswordFixture {
 protected:
  // Both ends are included, so a count of n statues is passed as 0 and n - 1.
  static void PlaceStatues(int32_t first, int32_t last) {
    for (int32_t n = first; n <= last; n++) kmwemSetStatueFlag(n);
  }
  // L on the field of map `map`, then the window's first frame.
  static void OpenOn(int32_t map) {
    // The player's map is set before the field starts, and the window needs two frames: the one
    // with L opens it, the next brings it to the marker state. A failed ASSERT here leaves only
    // this helper, not the calling test.
    kmwemSetPlayerMapID(map);
    FieldStart();
    Frame(kL);
    Frame();
    ASSERT_EQ(hobiMapGetView().state, HOBI_MAP_MARKER);
  }
  static std::pair<int32_t, int32_t> Marker() { return {hobiMapGetView().column, hobiMapGetView().row}; }
};

TEST_F(IslandMapTest, TheStageIsTheFirstStatueNotPlaced) {
  EXPECT_EQ(hobiMapGetStage(), 0);
  PlaceStatues(0, 4);
  // Statues 6 to 20 stand beyond the gap and do not count: the stage is the index of the first
  // missing statue, not the number placed. With all 24 placed it is 24.
  PlaceStatues(6, 20);
  EXPECT_EQ(hobiMapGetStage(), 5) << "statue 5 is missing";
  PlaceStatues(5, 23);
  EXPECT_EQ(hobiMapGetStage(), 24);
}

TEST_F(IslandMapTest, LOpensThePicturesOfTheStage) {
  PlaceStatues(0, 6);
  kmwemSetPlayerMapID(22);
  FieldStart();
  Frame(kL);
  EXPECT_EQ(hobiMapGetView().stage, 7);
  EXPECT_EQ(hobiMapGetView().net, 0);
  // The status bit is already set in the frame that takes the L press, before the marker appears.
  EXPECT_NE(kmStatusFlags & KM_STATUS_MINIGAME, 0u);
  Frame();
  EXPECT_EQ(Marker(), std::make_pair(2, 2)) << "map 22 lies in area (2, 2)";
  const std::string plate = hobiMapGetView().plateText, name = qujGetMapName(22);
  EXPECT_FALSE(plate.empty());
  // Only as many bytes as the plate holds are compared, so a cut name still matches. An empty
  // plate would match any name, which is why it is ruled out first.
  EXPECT_EQ(name.substr(0, plate.size()), plate) << "the plate shows the map's name, at most 19 bytes";
  // cross closes it; the status bit goes once the sprites are out of use
  Frame(kCross);
  Frames(4);
  EXPECT_EQ(hobiMapGetView().state, HOBI_MAP_CLOSED);
  EXPECT_EQ(kmStatusFlags & KM_STATUS_MINIGAME, 0u);
}

TEST_F(IslandMapTest, NoOpeningWhileAWindowOrEventHoldsTheField) {
  kmwemSetPlayerMapID(22);
  FieldStart();
  for (uint32_t status : {KM_STATUS_FADE, KM_STATUS_MENU, KM_STATUS_MSGWIN, KM_STATUS_EVENT, KM_STATUS_LANBUSY}) {
    // The status word is assigned whole, so each pass tests one bit alone, and the window stays
    // closed from one pass to the next.
    kmStatusFlags = status;
    Frame(kL);
    EXPECT_EQ(hobiMapGetView().state, HOBI_MAP_CLOSED) << status;
  }
  kmStatusFlags = KM_STATUS_LAN;  // co-op play itself does not block: it shows the net map
  Frame(kL);
  EXPECT_EQ(hobiMapGetView().state, HOBI_MAP_FIRST_FRAME);
  EXPECT_EQ(hobiMapGetView().net, 1);
}

TEST_F(IslandMapTest, TheMarkerStepsOverOpenAreasOnly) {
  const struct {
    const char* what;
    int32_t statuesPlaced;  // statues 0 .. n - 1
    int32_t map;
    std::vector<uint32_t> presses;
    int32_t column, row;
  } cases[] = {
      {"stage 0 has one open area", 0, 22, {kUp, kDown, kLeft, kRight}, 2, 2},
      {"left from column 0 wraps to the last open column", 24, 30, {kLeft}, 8, 3},
      {"right from there wraps back", 24, 30, {kLeft, kRight}, 0, 3},
      {"up skips the closed rows, wrapping", 24, 30, {kUp}, 0, 4},
      {"down from the bottom row wraps to the first open row", 24, 72, {kDown}, 3, 1},
      {"up and left together move nothing", 24, 30, {kUp | kLeft}, 0, 3},
      {"a closed start area refuses every direction", 0, 30, {kRight, kDown}, 0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Flags outlive a case, so all 24 are cleared before the case places its own.
    for (int32_t n = 0; n < 24; n++) kmwemClearStatueFlag(n);
    if (c.statuesPlaced > 0) PlaceStatues(0, c.statuesPlaced - 1);
    OpenOn(c.map);
    // One press lasts one frame and moves the marker at most once. In the case that starts at (0,
    // 3) and goes up, rows 2 to 0 are closed, so the search wraps round the bottom and stops at
    // row 4.
    for (uint32_t press : c.presses) Frame(press);
    EXPECT_EQ(Marker(), std::make_pair(c.column, c.row));
    Frame(kCross);
    // The close takes several frames; the next case can only open the map once it has ended.
    Frames(4);
  }
}

// The columns differ in length: down from row 2 wraps to row 0 in column 0, while column 1 goes on
// to row 4. These maps show the net grid without the co-op status bit being set here.
TEST_F(IslandMapTest, TheNetMapGrid) {
  const struct {
    const char* what;
    int32_t map;
    std::vector<uint32_t> presses;
    int32_t column, row;
  } cases[] = {
      {"map 86 lies at (1, 1)", 86, {}, 1, 1},
      {"right in row 3 stays in column 1", 91, {kRight}, 1, 3},
      {"down from row 2 in column 0 wraps to row 0", 88, {kDown}, 0, 0},
      {"down from row 4 in column 1 wraps to row 0", 92, {kDown}, 1, 0},
      {"left from column 0 wraps to column 2", 85, {kLeft}, 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OpenOn(c.map);
    EXPECT_EQ(hobiMapGetView().net, 1);
    for (uint32_t press : c.presses) Frame(press);
    EXPECT_EQ(Marker(), std::make_pair(c.column, c.row));
    Frame(kCross);
    Frames(4);
  }
}

TEST_F(IslandMapTest, OverlaySquaresAndThePlayersDotSitAtTheirPlaces) {
  const struct {
    int32_t net, x, y;
    // Squares are 10 pixels apart, with 2 more after every third one. Square 11 on the island map
    // lies at 116 + 110 + 6 = 232, and square 9 on the net map at 194 + 90 + 6 = 290.
    float px, py;
  } squares[] = {
      {0, 0, 0, 116, 106},   {0, 2, 0, 136, 106}, {0, 3, 0, 148, 106}, {0, 4, 5, 158, 158},
      {0, 11, 11, 232, 222}, {1, 0, 0, 194, 54},  {1, 1, 4, 204, 96},  {1, 9, 3, 290, 86},
  };
  for (const auto& s : squares) {
    float px = 0, py = 0;
    hobiMapGetSquarePos(s.net, s.x, s.y, &px, &py);
    EXPECT_EQ(px, s.px) << s.net << " " << s.x << "," << s.y;
    EXPECT_EQ(py, s.py) << s.net << " " << s.x << "," << s.y;
  }
  const struct {
    int32_t map, gx, gz;
    // Map 22 has three steps each way, 2, 12 and 22, changing between grid 8 and 9 and between 16
    // and 17. A larger gz lies higher up, so gz 0 gives 22 and gz 17 gives 2. Maps 80, 101 and 103
    // fall on other offsets.
    float dx, dy;  // from the area's corner
  } dots[] = {
      {22, 0, 0, 2, 22},   {22, 8, 8, 2, 22}, {22, 9, 17, 12, 2}, {22, 16, 16, 12, 12},
      {22, 40, 30, 22, 2}, {80, 5, 5, 6, 10}, {101, 0, 0, 7, 10}, {103, 20, 20, 21, 4},
  };
  for (const auto& d : dots) {
    float px = 0, py = 0;
    hobiMapGetDotPos(d.map, d.gx, d.gz, 100, 50, &px, &py);
    EXPECT_EQ(px, 100 + d.dx) << d.map << " " << d.gx << "," << d.gz;
    EXPECT_EQ(py, 50 + d.dy) << d.map << " " << d.gx << "," << d.gz;
  }
}

// Map 101 uses map 56's area (5, 5); area 56, (6, 5), counts as its area too.
TEST_F(IslandMapTest, TheDotShowsOnEitherAreaOfMapOneHundredAndOne) {
  PlaceStatues(0, 23);
  OpenOn(101);
  EXPECT_EQ(Marker(), std::make_pair(5, 5));
  // The first L opened the map, this one adds the overlay, and a further one closes the window.
  Frame(kL);
  EXPECT_EQ(hobiMapGetView().state, HOBI_MAP_OVERLAY);
  EXPECT_EQ(hobiMapGetView().blinkDot, 1);
  Frame(kRight);
  EXPECT_EQ(Marker(), std::make_pair(6, 5));
  EXPECT_EQ(hobiMapGetView().blinkDot, 1);
  Frame(kRight);  // (7, 5) is closed: on to (1, 5), no longer the player's
  EXPECT_EQ(Marker(), std::make_pair(1, 5));
  EXPECT_EQ(hobiMapGetView().blinkDot, 0);
  Frame(kL);  // the second L closes
  Frames(4);
  EXPECT_EQ(hobiMapGetView().state, HOBI_MAP_CLOSED);
}

TEST_F(IslandMapTest, ACloseRequestCountsOnlyWhileTheMapIsOpen) {
  kmwemSetPlayerMapID(22);
  FieldStart();
  kmhobiCloseRadarMap();  // closed: no effect on the next opening
  OpenOn(22);
  // A request kept from before the opening would have closed the map within these frames.
  Frames(3);
  EXPECT_EQ(hobiMapGetView().state, HOBI_MAP_MARKER);
  const auto run = Capture([] {
    kmhobiCloseRadarMap();
    Frame();
  });
  // The request takes effect in the next frame's update, which only starts the closing; the closed
  // state comes some frames later.
  EXPECT_EQ(hobiMapGetView().state, HOBI_MAP_CLOSING);
  EXPECT_TRUE(run.sounds.empty()) << "a request closes without sound";
  Frames(4);
  EXPECT_EQ(hobiMapGetView().state, HOBI_MAP_CLOSED);
}

}  // namespace
