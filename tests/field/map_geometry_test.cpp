// Grid cells and world positions, map file names and season folders, the map table's rules, the map
// predicates and the tide variant chosen by the moon.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/Sjis.h"
#include "game/field/qujMap.h"
#include "game/field/qujSeason.h"
#include "game/state/wemGameData.h"

namespace {

// The cell is the coordinate divided by 39.2 and truncated, and a negative coordinate then loses
// one more. So -78.5 gives -2 and then -3, while -39.2, exactly on an edge, lands in -2 where a
// plain floor would say -1.
TEST(MapGeometry, WorldToGridTruncatesAndCountsNegativesOneCellFurther) {
  const struct {
    float v;
    int32_t cell;
  } cases[] = {{0.0f, 0}, {-0.1f, -1}, {-10.0f, -1}, {-39.2f, -2}, {39.2f, 1}, {39.1f, 0}, {1567.9f, 39}, {-78.5f, -3}};
  for (const auto& c : cases) {
    K5WVector p{};
    p.x = c.v;
    p.z = 100.0f;
    // Both start at 99, which no case expects, so a cell that is not written shows up. z = 100 is
    // 2.55 cells, hence 2.
    int32_t i = 99, j = 99;
    qujWorldToGrid(&p, &i, &j);
    EXPECT_EQ(i, c.cell) << c.v;
    EXPECT_EQ(j, 2);
  }
}

// The centre is the cell times 39.2 plus half a cell: 13 gives 529.2. Half a cell from either
// edge, truncation brings the same cell back.
TEST(MapGeometry, GridToWorldIsTheCellCentreAndComesBack) {
  for (int32_t i : {0, 13, 39}) {
    K5WVector p{};
    qujGridToWorld(&p, i, 39 - i);
    EXPECT_FLOAT_EQ(p.x, i * 39.2f + 19.6f);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
    EXPECT_FLOAT_EQ(p.z, (39 - i) * 39.2f + 19.6f);
    int32_t x = -5, z = -5;
    qujWorldToGrid(&p, &x, &z);
    EXPECT_EQ(x, i);
    EXPECT_EQ(z, 39 - i);
  }
  // Diagonal cells count as neighbours; the cell itself and one two steps away do not.
  EXPECT_EQ(qujIsNeighbourCell(3, 3, 4, 4), 1);
  EXPECT_EQ(qujIsNeighbourCell(3, 3, 3, 2), 1);
  EXPECT_EQ(qujIsNeighbourCell(3, 3, 5, 3), 0);
  EXPECT_EQ(qujIsNeighbourCell(3, 3, 3, 3), 0);
}

// The file number is not always the map id: 82 to 98 add 18 in these cases (86 gives m104), rooms
// count from r001 at map 99, and an id outside the table gives -1, printed as m-01.
TEST(MapFileNames, ByMapId) {
  const struct {
    int32_t map;
    const char* name;
  } cases[] = {{1, "m001"},  {3, "m300"},  {5, "m200"},  {22, "m022"},  {81, "m081"},  {82, "m100"},
               {86, "m104"}, {98, "m116"}, {99, "r001"}, {103, "r005"}, {104, "m-01"}, {-3, "m-01"}};
  for (const auto& c : cases) {
    char name[8];
    qujMapFileNameOf(c.map, name);
    EXPECT_STREQ(name, c.name) << c.map;
  }
  EXPECT_EQ(qujMapFileNumber(104), -1);
  EXPECT_EQ(qujGetMapFileNo(86), 104);
  // Map 93 has no file number; it is also one of the rows that qujIsValidMap refuses below.
  EXPECT_EQ(qujGetMapFileNo(93), -1);
}

class SeasonPaths : public ::testing::Test {
 protected:
  // The season is shared state, so it goes back to 1, the one whose folder word is "normal",
  // before another test runs.
  void TearDown() override { kmwemSetSeason(1); }
};

TEST_F(SeasonPaths, NormalBecomesTheSeasonsWord) {
  const struct {
    int32_t season;
    const char* dir;
  } cases[] = {{0, "spring"}, {1, "normal"}, {2, "fall"}, {3, "winter"}};
  for (const auto& c : cases) {
    kmwemSetSeason(c.season);
    char dir[QUJ_PATH_MAX];
    qujGetMapSeasonDir(1, dir);
    EXPECT_EQ(std::string(dir), std::string("disc0:/PSP_GAME/USRDIR/data/map/") + c.dir + "/m001/");
    char out[QUJ_PATH_MAX];
    // Every "normal" in the path is replaced, in the file name as well as the folder.
    qujMakeSeasonPath("a/normal/b/normal.k5r", out);
    EXPECT_EQ(std::string(out), std::string("a/") + c.dir + "/b/" + c.dir + ".k5r");
  }
  kmwemSetSeason(2);
  char path[QUJ_PATH_MAX];
  qujMakeMapFileName(1, path, "x", ".cts");
  EXPECT_STREQ(path, "disc0:/PSP_GAME/USRDIR/data/map/fall/m001/xm001.cts");
  // The buffer still holds the path from the call before, so the empty string proves that a map
  // outside the table clears it.
  qujGetMapSeasonDir(104, path);
  EXPECT_STREQ(path, "");
  // A room's path has no season word, so winter leaves it alone.
  kmwemSetSeason(3);
  qujGetMapSeasonDir(99, path);
  EXPECT_STREQ(path, "disc0:/PSP_GAME/USRDIR/data/room/r001/");
}

TEST(MapTable, RowsFollowTheRules) {
  const QUJMAPINFO* m1 = qujGetMapInfo(1);
  EXPECT_EQ(m1->terrain, 727);
  EXPECT_EQ(m1->fineModel, 826);
  EXPECT_EQ(m1->rainModel, 1024);
  EXPECT_EQ(m1->groundModel, 1123);
  EXPECT_EQ(m1->wallModel, 1222);
  EXPECT_STREQ(m1->groundFile, "disc0:/PSP_GAME/USRDIR/data/map/normal/m001/m001c.k5c");
  EXPECT_STREQ(m1->wallFile, "disc0:/PSP_GAME/USRDIR/data/map/normal/m001/m001cw1.k5c");
  EXPECT_STREQ(qujGetMapInfo(2)->wallFile, "disc0:/PSP_GAME/USRDIR/data/map/normal/m002/m002cw.k5c");
  // Wall models run on from map 1's 1222, but one number is skipped after maps 1, 40 and 74: 1262
  // for map 40 is followed by 1264 for map 41. The tide test below finds 1223 and 1298 in such
  // gaps, as second walls.
  const struct {
    int32_t map, wall;
  } walls[] = {{2, 1224}, {22, 1244}, {40, 1262}, {41, 1264}, {74, 1297}, {75, 1299}, {98, 1322}};
  for (const auto& w : walls) EXPECT_EQ(qujGetMapInfo(w.map)->wallModel, w.wall) << w.map;
  // These two maps keep a ground model by the common rule, 1122 plus the id, but have no fine,
  // rain or wall model.
  for (int32_t m : {3, 5}) {
    const QUJMAPINFO* r = qujGetMapInfo(m);
    EXPECT_EQ(r->fineModel, -1);
    EXPECT_EQ(r->rainModel, -1);
    EXPECT_EQ(r->wallModel, -1);
    EXPECT_STREQ(r->wallFile, "");
    EXPECT_EQ(r->groundModel, 1122 + m);
  }
  EXPECT_EQ(qujGetMapInfo(80)->fineModel, -1);
  EXPECT_EQ(qujGetMapInfo(80)->groundModel, 1202);
  const QUJMAPINFO* room = qujGetMapInfo(99);
  EXPECT_EQ(room->terrain, 1682);
  EXPECT_EQ(room->groundModel, -1);
  EXPECT_EQ(room->wallModel, 1697);
  EXPECT_STREQ(room->wallFile, "disc0:/PSP_GAME/USRDIR/data/room/r001/r001cw.k5c");
  // Room walls follow the id too: 1697 + (103 - 99) = 1701.
  EXPECT_EQ(qujGetMapInfo(103)->wallModel, 1701);
  EXPECT_EQ(qujGetMapInfo(104), nullptr);
  EXPECT_EQ(qujGetMapInfo(-1), nullptr);
}

TEST(MapTable, ValidRowsNamesAndPredicates) {
  int32_t valid = 0;
  // The sum is a count only because the predicate returns exactly 0 or 1.
  for (int32_t m = 0; m < QUJ_MAP_COUNT; m++) valid += qujIsValidMap(m);
  EXPECT_EQ(valid, 74);
  for (int32_t m : {0, 3, 5, 10, 93, 98, 104, -1, 727}) EXPECT_EQ(qujIsValidMap(m), 0) << m;
  for (int32_t m : {1, 22, 92, 99, 103}) EXPECT_EQ(qujIsValidMap(m), 1) << m;
  // The names are stored in Shift-JIS, so the literal is converted before the comparison.
  EXPECT_EQ(std::string(qujGetMapName(92)), quj_test::Sjis("集いの広場"));
  EXPECT_EQ(std::string(qujGetMapName(0)), quj_test::Sjis("－"));
  EXPECT_EQ(qujGetMapName(104), nullptr);
  for (int32_t m : {0, 99, 103}) EXPECT_EQ(qujIsIndoorMapID(m), 1) << m;
  for (int32_t m : {1, 98, 104}) EXPECT_EQ(qujIsIndoorMapID(m), 0) << m;
  EXPECT_EQ(qujIsSecondIslandID(82), 1);
  EXPECT_EQ(qujIsSecondIslandID(93), 0);
}

class Tide : public ::testing::Test {
 protected:
  // The moon age is shared state as well and must not leak into the next test.
  void TearDown() override { kmwemSetMoonAge(0); }
};

// Maps 1 and 74 take the first variant at the ages 13 to 15 tried here and the second at 17 and
// 20, which brings its own wall model. Map 2 stays on its first file even at age 20.
TEST_F(Tide, VariantByMoonAge) {
  const struct {
    int32_t map, moon, water;
    const char* file;
    int32_t wall;
    float height;
  } cases[] = {
      {1, 14, 1323, "disc0:/PSP_GAME/USRDIR/data/map/water/m001/m001cwt1.k5c", -1, 0.0f},
      {1, 20, 1324, "disc0:/PSP_GAME/USRDIR/data/map/water/m001/m001cwt2.k5c", 1223, 0.0f},
      {1, 13, 1323, "disc0:/PSP_GAME/USRDIR/data/map/water/m001/m001cwt1.k5c", -1, 0.0f},
      {1, 17, 1324, "disc0:/PSP_GAME/USRDIR/data/map/water/m001/m001cwt2.k5c", 1223, 0.0f},
      {2, 20, 1325, "disc0:/PSP_GAME/USRDIR/data/map/water/m002/m002cwt1.k5c", -1, 0.0f},
      {74, 20, 1352, "disc0:/PSP_GAME/USRDIR/data/map/water/m074/m074cwt2.k5c", 1298, -8.0f},
      {74, 15, 1351, "disc0:/PSP_GAME/USRDIR/data/map/water/m074/m074cwt1.k5c", -1, 0.0f},
      {91, 0, 1360, "disc0:/PSP_GAME/USRDIR/data/map/water/m109/m109cwt1.k5c", -1, 0.0f},
  };
  for (const auto& c : cases) {
    kmwemSetMoonAge(c.moon);
    const QUJTIDEVARIANT* v = qujGetTideVariant(c.map);
    ASSERT_NE(v, nullptr) << c.map;
    EXPECT_EQ(v->waterModel, c.water) << c.map << " moon " << c.moon;
    EXPECT_STREQ(v->collisionFile, c.file);
    EXPECT_EQ(v->wallModel, c.wall);
    EXPECT_FLOAT_EQ(v->height, c.height);
  }
  // The moon age is still 0 from the last case, which gives map 1 its second variant and so the
  // second wall file.
  EXPECT_STREQ(qujGetTideVariant(1)->wallFile, "disc0:/PSP_GAME/USRDIR/data/map/normal/m001/m001cw2.k5c");
  EXPECT_EQ(qujGetTideVariant(22), nullptr);
}

// A move needs a listed cell, a map with a tide and an age near full moon. On map 1 at age 14,
// (17, 2) becomes (22, 0); at age 20 it stays, as does (5, 5) at age 14.
TEST_F(Tide, StartCellMovesOnlyAtFullMoon) {
  const struct {
    int32_t map, moon, x, z, moved, toX, toZ;
  } cases[] = {
      {1, 14, 17, 2, 1, 22, 0},   {1, 20, 17, 2, 0, 17, 2}, {1, 14, 5, 5, 0, 5, 5},    {40, 15, 20, 5, 1, 12, 11},
      {74, 16, 18, 2, 1, 12, 11}, {74, 13, 10, 1, 1, 9, 4}, {22, 14, 17, 2, 0, 17, 2},
  };
  for (const auto& c : cases) {
    kmwemSetMoonAge(c.moon);
    // The cell is passed in and out through copies, so a case that returns 0 must also leave both
    // values as they were.
    int32_t x = c.x, z = c.z;
    EXPECT_EQ(qujFixStartCellForTide(c.map, &x, &z), c.moved) << c.map << " (" << c.x << ", " << c.z << ")";
    EXPECT_EQ(x, c.toX);
    EXPECT_EQ(z, c.toZ);
  }
}

}  // namespace
