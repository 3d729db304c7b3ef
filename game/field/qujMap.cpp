// The map table and the other per-map tables, the map predicates and the grid geometry (see qujMap.h).
#include "game/field/qujMap.h"

#include <cmath>

#include "game/field/qujSeason.h"
#include "game/state/tezRoom.h"
#include "game/state/wemPlayer.h"

namespace {

// Builds the per-map tables at compile time from number ranges and path patterns, and answers
// questions about maps and grid cells from them. The map number is the index throughout, so the
// names below must stay in map order. The collision paths are made first, because the map and tide
// tables store pointers into them. The tide lookup picks one of two variants at run time, and
// several predicates ask for the player's current map.
constexpr const char* kMapNames[QUJ_MAP_COUNT] = {
    "－",
    "さざれ小島",
    "ヒヨヒヨの崖",
    "－",
    "ひっそり台地",
    "－",
    "ドンヅマ荒地",
    "－",
    "－",
    "赤の星岩",
    "－",
    "ものしり海岸",
    "青の星岩",
    "プッカ商店",
    "－",
    "賢者の池",
    "キノコの森",
    "－",
    "さいはて湿原　西",
    "さいはて湿原　東",
    "－",
    "人形が浜",
    "自宅",
    "ぼこぼこ丘",
    "迷子の森",
    "オレンジ星岩",
    "くぼみ池",
    "大樹の野原",
    "クレレの森",
    "－",
    "イエロー星岩",
    "モグラの丘",
    "幸運の辻",
    "ごつごつ岩場",
    "吉吉亭",
    "そぞろ山　西",
    "そぞろ山　東",
    "曲がり河原",
    "－",
    "－",
    "まれびとの浜",
    "すくすく野原　西",
    "すくすく野原　東",
    "オロロ砂場",
    "ココロネ峠",
    "－",
    "ペンペンくぼ地",
    "マツの細道",
    "おばけの森",
    "カルト海岸",
    "－",
    "花咲き岸辺",
    "石の輪遺跡",
    "しんみり街道",
    "プルル坂",
    "－",
    "ポッコの店",
    "－",
    "－",
    "ふしぎ池",
    "－",
    "たよりが浜　西",
    "たよりが浜　東",
    "ソコツ橋",
    "やんわり砂場",
    "ブラザー橋",
    "ピンク星岩",
    "双子の庭",
    "うたかた渓谷　西",
    "うたかた渓谷　東",
    "－",
    "－",
    "パープル星岩",
    "－",
    "忘れじの浜",
    "－",
    "デイジー美容院",
    "－",
    "－",
    "緑の星岩",
    "ガイコツの洞窟",
    "迷いの洞窟",
    "縁縁島　北西",
    "縁縁島　北",
    "縁縁島　北東",
    "縁縁島　西",
    "縁縁池",
    "縁縁島　東",
    "縁縁島　南西",
    "縁縁島　南",
    "縁縁島　南東",
    "縁縁島　桟橋",
    "集いの広場",
    "－",
    "－",
    "－",
    "－",
    "－",
    "－",
    "プレイヤーの部屋",
    "プッカのお店",
    "ポッコのお店",
    "洋服屋",
    "美容院",
};

// The ranges include both ends. Map 45 lies between {40, 44} and {46, 49}, so it is not valid;
// such numbers carry the dash as their name.
constexpr bool IsValidRow(int32_t m) {
  constexpr int32_t kRanges[][2] = {{1, 2},   {4, 4},   {6, 6},   {9, 9},   {11, 13}, {15, 16}, {18, 19},
                                    {21, 28}, {30, 37}, {40, 44}, {46, 49}, {51, 54}, {56, 56}, {59, 59},
                                    {61, 69}, {72, 72}, {74, 74}, {76, 76}, {79, 92}, {99, 103}};
  for (const auto& r : kRanges)
    if (m >= r[0] && m <= r[1]) return true;
  return false;
}

// The maps whose wall collision comes in two forms (cw1 and cw2, the second for the tide's variant 2).
constexpr bool HasTwoWalls(int32_t m) { return m == 1 || m == 40 || m == 74; }

// One model per map, except that maps 1, 40 and 74 take two numbers, which moves the later maps up
// by one each time. Map 1 has 1222 and 1223, so map 2 gets 1221 + 2 + 1 = 1224; map 40 has 1262
// and 1263, and map 41 gets 1264.
constexpr int32_t WallModel(int32_t m) { return 1221 + m + (m >= 2) + (m >= 41) + (m >= 75); }

// Collision file paths, built once at compile time.
constexpr int kPathSize = 64;
struct MapPaths {
  char ground[QUJ_MAP_COUNT][kPathSize];
  char wall[QUJ_MAP_COUNT][kPathSize];
  char wall2[QUJ_MAP_COUNT][kPathSize];  // cw2 of the maps with two walls
  char tide1[QUJ_MAP_COUNT][kPathSize];  // cwt1 in the water folder
  char tide2[QUJ_MAP_COUNT][kPathSize];  // cwt2
};

// Appends at position n and moves it on, so calls can be chained. The text is cut at 63 characters
// and terminated after each call.
constexpr void Append(char* out, int* n, const char* text) {
  while (*text != 0 && *n < kPathSize - 1) out[(*n)++] = *text++;
  out[*n] = 0;
}

// folder/<f>/<f><suffix>.k5c
constexpr void MakePath(char* out, const char* folder, int32_t map, const char* suffix) {
  // The map's file name has to fit in seven characters plus the terminator.
  char f[8] = {};
  qujMapFileNameOf(map, f);
  int n = 0;
  Append(out, &n, folder);
  Append(out, &n, f);
  Append(out, &n, "/");
  Append(out, &n, f);
  Append(out, &n, suffix);
  Append(out, &n, ".k5c");
}

constexpr MapPaths MakePaths() {
  MapPaths p{};
  for (int32_t m = 0; m < QUJ_MAP_COUNT; m++) {
    const char* normal = "disc0:/PSP_GAME/USRDIR/data/map/normal/";
    const char* water = "disc0:/PSP_GAME/USRDIR/data/map/water/";
    // Rooms get only a wall path; their other paths stay empty strings from the zero
    // initialisation.
    if (m >= 99) {
      MakePath(p.wall[m], "disc0:/PSP_GAME/USRDIR/data/room/", m, "cw");
      continue;
    }
    MakePath(p.ground[m], normal, m, "c");
    MakePath(p.wall[m], normal, m, HasTwoWalls(m) ? "cw1" : "cw");
    // Built for the outdoor maps in general, but the tide table uses it only for those with two
    // walls.
    MakePath(p.wall2[m], normal, m, "cw2");
    MakePath(p.tide1[m], water, m, "cwt1");
    MakePath(p.tide2[m], water, m, "cwt2");
  }
  return p;
}

// Needs static storage, since the tables below keep plain pointers into these arrays.
constexpr MapPaths kPaths = MakePaths();

struct MapTable {
  QUJMAPINFO rows[QUJ_MAP_COUNT];
};

constexpr MapTable MakeMapTable() {
  MapTable t{};
  for (int32_t m = 0; m < QUJ_MAP_COUNT; m++) {
    QUJMAPINFO& r = t.rows[m];
    // Rows that are not valid still receive model numbers and paths, so callers must test this
    // flag rather than look for -1.
    r.valid = IsValidRow(m) ? 1 : 0;
    r.name = kMapNames[m];
    // The tide columns stay empty in this table; tide models and files come from the tide table
    // instead.
    r.tideModel = r.tideCollisionModel = -1;
    r.tideFile = "";
    if (m >= 99) {  // rooms, shops and the salon
      // Rooms are numbered from 99: map 99 has terrain 1682 and wall 1697, map 103 has 1686 and
      // 1701.
      r.terrain = 1682 + (m - 99);
      r.fineModel = r.rainModel = r.groundModel = -1;
      r.groundFile = "";
      r.wallModel = 1697 + (m - 99);
      r.wallFile = kPaths.wall[m];
      continue;
    }
    // Maps 0-98 take one model from each run of 99 numbers: for map 4 the terrain is 730, the fine
    // model 829, the rain model 1027 and the ground 1126.
    r.terrain = 726 + m;
    r.fineModel = 825 + m;
    r.rainModel = 1023 + m;
    r.groundModel = 1122 + m;
    r.groundFile = kPaths.ground[m];
    r.wallModel = WallModel(m);
    r.wallFile = kPaths.wall[m];
    if (m == 3 || m == 5) {  // the new game's and the load's stages
      // These two keep their terrain and ground but have no fine, rain or wall model.
      r.fineModel = r.rainModel = r.wallModel = -1;
      r.wallFile = "";
    }
    if (m == 80 || m == 81) r.fineModel = r.rainModel = -1;
  }
  return t;
}

constexpr MapTable kMapTable = MakeMapTable();

// The order decides the model numbers, because MakeTideTable hands them out row by row; inserting
// a map shifts those after it.
constexpr int32_t kTideMaps[QUJ_TIDE_ROWS] = {1,  2,  4,  6,  9,  10, 11, 15, 21, 26, 30, 31, 37, 40, 49, 51, 54, 56,
                                              59, 61, 62, 65, 66, 68, 69, 72, 74, 76, 79, 82, 85, 86, 88, 90, 91};

struct TideTable {
  QUJTIDEINFO rows[QUJ_TIDE_ROWS + 1];
};

// Water models 1323-1360 and tide collision models 1361-1398 in table order; the maps with two walls
// take two of each.
constexpr TideTable MakeTideTable() {
  TideTable t{};
  // Running numbers that carry over from row to row. Map 1 takes water 1323 and 1324 with
  // collision 1361 and 1362, so map 2 starts at 1325 and 1363.
  int32_t water = 1323, collision = 1361;
  for (int32_t i = 0; i < QUJ_TIDE_ROWS; i++) {
    const int32_t m = kTideMaps[i];
    QUJTIDEINFO& r = t.rows[i];
    r.map = m;
    r.variant[0] = {water, collision, kPaths.tide1[m], 0.0f, -1, ""};
    if (HasTwoWalls(m)) {
      r.variant[1] = {water + 1,        collision + 1,  kPaths.tide2[m], m == 74 ? -8.0f : 0.0f,
                      WallModel(m) + 1, kPaths.wall2[m]};
      water += 2;
      collision += 2;
    } else {
      // Both variants are filled with the same data, so qujGetTideVariant can index either without
      // knowing the kind of map.
      r.variant[1] = r.variant[0];
      water++;
      collision++;
    }
  }
  // The end row: qujGetTideInfo walks the table until it meets map -1.
  t.rows[QUJ_TIDE_ROWS] = {-1, {{-1, -1, "", 0.0f, -1, ""}, {-1, -1, "", 0.0f, -1, ""}}};
  return t;
}

constexpr TideTable kTideTable = MakeTideTable();
// 35 rows, three of them with two models, use 38 numbers: 1323 + 37 = 1360. A map added or dropped
// without matching numbers stops the build.
static_assert(kTideTable.rows[QUJ_TIDE_ROWS - 1].variant[0].waterModel == 1360, "38 tide water models");
static_assert(kTideTable.rows[QUJ_TIDE_ROWS - 1].variant[0].collisionModel == 1398, "38 tide collision models");

struct WaterAnims {
  int32_t flags[QUJ_MAP_COUNT][3];
};

constexpr WaterAnims MakeWaterAnims() {
  WaterAnims w{};
  // The tide maps without map 10. The three lists fill columns 0 to 2 and may overlap: map 11 has
  // the first two flags set, map 15 the first and third.
  constexpr int32_t kA[] = {1,  2,  4,  6,  9,  11, 15, 21, 26, 30, 31, 37, 40, 49, 51, 54, 56,
                            59, 61, 62, 65, 66, 68, 69, 72, 74, 76, 79, 82, 85, 86, 88, 90, 91};
  constexpr int32_t kB[] = {11, 21, 30, 40, 61, 62, 76, 82, 85, 88, 90, 91};
  constexpr int32_t kC[] = {15, 69};
  for (int32_t m : kA) w.flags[m][0] = 1;
  for (int32_t m : kB) w.flags[m][1] = 1;
  for (int32_t m : kC) w.flags[m][2] = 1;
  return w;
}

constexpr WaterAnims kWaterAnims = MakeWaterAnims();

// Maps with a star sign of their own.
constexpr int32_t kMapSigns[][2] = {{15, 0}, {24, 1}, {25, 2}, {27, 3}, {28, 4},  {30, 5},
                                    {53, 6}, {36, 7}, {13, 8}, {23, 9}, {11, 10}, {74, 11}};

struct ExtraObjects {
  int32_t map;
  int32_t count;
  // Sized for the longest row, map 52. Shorter rows are padded with zeros, so readers must go by
  // count.
  int32_t models[7];
};

constexpr ExtraObjects kExtraObjects[] = {
    {9, 1, {1497}},
    {12, 1, {1498}},
    {25, 1, {1499}},
    {30, 1, {1500}},
    {66, 1, {1501}},
    {72, 1, {1502}},
    {79, 1, {1503}},
    {22, 1, {1504}},
    {13, 1, {1505}},
    {56, 1, {1506}},
    {76, 1, {1507}},
    {74, 1, {1508}},
    {21, 1, {1634}},
    {27, 1, {1635}},
    {34, 1, {1637}},
    {32, 1, {1644}},
    {52, 7, {1645, 1646, 1647, 1648, 1649, 1650, 1651}},
};

}  // namespace

// The tables themselves are local to this source; these references make them reachable from
// outside without a copy.
const QUJMAPINFO (&qujMapTable)[QUJ_MAP_COUNT] = kMapTable.rows;
const QUJTIDEINFO (&qujTideTable)[QUJ_TIDE_ROWS + 1] = kTideTable.rows;
const int32_t (&qujWaterAnimTable)[QUJ_MAP_COUNT][3] = kWaterAnims.flags;
// Ends with a row of map -1, like the tide table.
const QUJFLOORWARP qujFloorWarpTable[QUJ_FLOOR_WARP_ROWS + 1] = {
    {36, 13, 6, 12, 8, 80, 20, 5, 0.0f},
    {36, 14, 7, 12, 8, 80, 20, 5, 0.0f},
    {36, 13, 7, 12, 8, 80, 20, 5, 0.0f},
    {-1, 0, 0, 0, 0, -1, 0, 0, 0.0f},
};

// Null only for a number outside the table; a map that is not valid still gets its row.
const QUJMAPINFO* qujGetMapInfo(qujMapID map) { return map >= 0 && map < QUJ_MAP_COUNT ? &qujMapTable[map] : nullptr; }

const QUJTIDEINFO* qujGetTideInfo(qujMapID map) {
  // Asking for map -1 gives null as well, because the loop stops at the end row before comparing
  // it.
  for (const QUJTIDEINFO* row = qujTideTable; row->map != -1; row++)
    if (row->map == map) return row;
  return nullptr;
}

const QUJTIDEVARIANT* qujGetTideVariant(qujMapID map) {
  const QUJTIDEINFO* row = qujGetTideInfo(map);
  if (row == nullptr) return nullptr;
  // Variant 1 is used when kmqujIsNotFullMoon returns nonzero, variant 0 otherwise.
  return &row->variant[kmqujIsNotFullMoon() ? 1 : 0];
}

// Null outside the table, but the dash for an unused number inside it.
const char* qujGetMapName(qujMapID map) {
  const QUJMAPINFO* row = qujGetMapInfo(map);
  return row != nullptr ? row->name : nullptr;
}

int32_t qujIsValidMap(qujMapID map) {
  const QUJMAPINFO* row = qujGetMapInfo(map);
  return row != nullptr ? row->valid : 0;
}

int32_t qujGetMapFileNo(qujMapID map) {
  if (map >= 0 && map < 82) return map;
  // Maps 82-92 use file numbers 100-110. Numbers from 93 up, the rooms included, have none and
  // give -1.
  if (map >= 82 && map <= 92) return map + 18;
  return -1;
}

// Map 0 counts as indoor too, although it is not a valid map.
int32_t qujIsIndoorMapID(qujMapID map) { return (map >= 99 && map <= 103) || map == 0 ? 1 : 0; }
int32_t qujIsSecondIslandID(qujMapID map) { return map >= 82 && map <= 92 ? 1 : 0; }
int32_t qujIsIndoorMap() { return qujIsIndoorMapID(kmwemGetPlayerMapID()); }
int32_t qujIsSecondIsland() { return qujIsSecondIslandID(kmwemGetPlayerMapID()); }

int32_t qujIsCaveMap() {
  const int32_t map = kmwemGetPlayerMapID();
  return map == 80 || map == 81 ? 1 : 0;
}

// Gives the centre of the cell, at height 0: with cells of 39.2, cell 0 gives 19.6 and cell -1
// gives -19.6. qujWorldToGrid turns these back into the same cells.
void qujGridToWorld(K5WVector* out, int32_t i, int32_t j) {
  out->x = static_cast<float>(i) * kQujGridCellSize + kQujGridCellSize / 2;
  out->y = 0.0f;
  out->z = static_cast<float>(j) * kQujGridCellSize + kQujGridCellSize / 2;
}

namespace {

// trunc(v / 39.2) for v >= 0; for v < 0 one cell further out than the truncated quotient, so -10 is
// cell -1 and -39.2 cell -2.
int32_t WorldToCell(float v) {
  const float q = std::trunc(v / kQujGridCellSize);
  if (v >= 0.0f) return static_cast<int32_t>(q);
  // For -50 the quotient is cut to -1, and the result is -2. Without the extra step, positions
  // just below zero would share cell 0 with those just above.
  return -static_cast<int32_t>(std::fabs(q)) - 1;
}

}  // namespace

void qujWorldToGrid(const K5WVector* position, int32_t* i, int32_t* j) {
  *i = WorldToCell(position->x);
  *j = WorldToCell(position->z);
}

int32_t qujIsNeighbourCell(int32_t ax, int32_t az, int32_t bx, int32_t bz) {
  const int32_t dx = ax > bx ? ax - bx : bx - ax, dz = az > bz ? az - bz : bz - az;
  // True for the eight cells around a cell, but not for the cell itself: (2,3) and (3,4) differ by
  // one both ways and match, while a distance of two along one axis does not.
  return (dx + dz == 1) || (dx == 1 && dz == 1) ? 1 : 0;
}

int32_t qujIsSameCell(int32_t ax, int32_t az, int32_t bx, int32_t bz) { return ax == bx && az == bz ? 1 : 0; }

// Twelve consecutive models, both ends included.
int32_t qujIsStarSignFlower(int32_t model) { return model >= 1433 && model <= 1444 ? 1 : 0; }
int32_t qujIsSignboardModel(int32_t model) { return model >= 1467 && model <= 1489 ? 1 : 0; }

// Gives -1 for a map without a sign, since 0 is a real sign.
int32_t qujGetMapStarSign(qujMapID map) {
  for (const auto& s : kMapSigns)
    if (s[0] == map) return s[1];
  return -1;
}

// The caller gets a pointer into the static table and must not free it. For a map without a row
// the pointer is set to null and the count is 0.
int32_t qujGetMapExtraObjects(qujMapID map, const int32_t** models) {
  for (const ExtraObjects& e : kExtraObjects)
    if (e.map == map) {
      *models = e.models;
      return e.count;
    }
  *models = nullptr;
  return 0;
}
